/*
 * Builds the To-dos tab: a frameless entry field on a card with an add button, the VelkTaskList,
 * and an empty-state text. Adding sends the typed text to the store, and the list's toggle and
 * remove signals go straight to store calls, so the view never edits the list itself. The store's
 * tasksChanged reaches refresh() through a RefreshCoalescer, and refresh hands the store's tasks
 * to the list and shows the text only when there are none. Language and palette changes re-run
 * retranslate and restyleField.
 */
#include "tabs/VelkTasksView.h"

#include "controls/VelkFont.h"
#include "controls/VelkIconButton.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkPlainControls.h"
#include "controls/VelkSectionHeading.h"
#include "store/RefreshCoalescer.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkTaskList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

VelkTasksView::VelkTasksView(VelkStore& store, QWidget* parent)
    : QWidget(parent), store_(store), refresh_(new RefreshCoalescer([this] { refresh(); }, this))
{
    auto* heading = new VelkSectionHeading(QStringLiteral("To-dos"),
                                           QStringLiteral("A calm place for the things you need to finish."), this);
    heading->setObjectName(QStringLiteral("heading"));

    // The field is plain: no frame or fill of its own, on a card of radius 12.
    auto* card = new QWidget(this);
    velkLiquidSurface(card, 12, false);
    field_ = new QLineEdit(card);
    field_->setObjectName(QStringLiteral("newTask"));
    field_->setFrame(false);
    field_->setFont(VelkFont::system(12));
    field_->setTextMargins(0, 0, 0, 0);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(11, 11, 11, 11);
    cardLayout->addWidget(field_);
    restyleField();
    // Return in the field and the add button both run add.
    connect(field_, &QLineEdit::returnPressed, this, &VelkTasksView::add);

    addButton_ = new VelkIconButton(QStringLiteral("plus"), true, QStringLiteral("Add task"), this);
    addButton_->setObjectName(QStringLiteral("add"));
    connect(addButton_, &QAbstractButton::clicked, this, &VelkTasksView::add);

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(8);
    inputRow->addWidget(card, 1, Qt::AlignVCenter);
    inputRow->addWidget(addButton_, 0, Qt::AlignVCenter);

    list_ = new VelkTaskList(this);
    list_->setObjectName(QStringLiteral("list"));
    // The store changes the task, and the list learns of it through tasksChanged and refresh.
    connect(list_, &VelkTaskList::toggleRequested, this, [this](const QUuid& id) { store_.toggleTask(id); });
    connect(list_, &VelkTaskList::removeRequested, this, [this](const QUuid& id) { store_.removeTask(id); });

    emptyText_ = velkEmptyText(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);
    root->addWidget(heading, 0, Qt::AlignLeading);
    root->addLayout(inputRow);
    // With no to-dos the empty list and the text share the height below the field.
    root->addWidget(list_, 1);
    // Both take stretch 1, so with no to-dos they split the height below the field.
    root->addWidget(emptyText_, 1);

    // Texts are set and the list filled once before watching starts, so the tab is complete before
    // any change arrives.
    retranslate();
    refresh();
    refresh_->watch(&store_, &VelkStore::tasksChanged);
}

QString VelkTasksView::newTask() const { return field_->text(); }

void VelkTasksView::add()
{
    // The store trims and ignores a blank title; the field empties either way.
    store_.addTask(field_->text());
    field_->clear();
}

void VelkTasksView::refresh()
{
    const QList<VelkTask>& tasks = store_.tasks();
    list_->setTasks(tasks);
    // The list stays in the layout even when empty; only the text's visibility follows the count.
    emptyText_->setVisible(tasks.isEmpty());
}

void VelkTasksView::retranslate()
{
    field_->setPlaceholderText(VelkLanguage::text(QStringLiteral("Add a task\u2026")));
    // The accessible name follows the placeholder, so it is translated along with it.
    field_->setAccessibleName(field_->placeholderText());
    emptyText_->setText(VelkLanguage::text(QStringLiteral("All clear. Add your first task above.")));
}

void VelkTasksView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (VelkPalette::changedBy(event)) {
        restyleField();
    }
}

void VelkTasksView::restyleField()
{
    QPalette p = field_->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, VelkPalette::ivory());
    p.setColor(QPalette::PlaceholderText, VelkPalette::muted());
    p.setColor(QPalette::Highlight, VelkPalette::withOpacity(VelkPalette::gold(), 0.45));
    // The palette is set only when a colour differs, so repeated restyles leave the field
    // untouched.
    if (p != field_->palette())
        field_->setPalette(p);
}
