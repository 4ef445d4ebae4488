/*
 * Builds the form for adding an event, along with its segmented duration picker. Both widgets are
 * driven only through present(), which rewrites labels, values, colours and enabled state from the
 * content handed in. User input leaves them only as signals; the form keeps no copy of the inputs,
 * so the view must call present() again to show any change. The picker reuses its segment buttons
 * from one call to the next and places them and its highlight thumb by hand. The form narrows its
 * row spacing when it gets less height than it needs.
 */
#include "tabs/VelkCalendarEventForm.h"

#include "controls/VelkFont.h"
#include "controls/VelkLiquidCapsuleModifier.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "tabs/VelkCalendarControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int kFormSpacing = 8;
// The floor for the form's row spacing when it is squeezed; the gaps never shrink below this.
constexpr int kTightestSpacing = 3;
constexpr int kPickerHeight = 24;
// The gap between the picker's capsule edge and its segment boxes, on every side.
constexpr int kPickerInset = 2;

// The desktop's warning orange, a little lighter in the dark appearance.
QColor orange() { return VelkPalette::lightMode() ? QColor(255, 149, 0) : QColor(255, 159, 10); }

// A field drawn on glass: no frame or fill of its own, ivory text, muted placeholder.
void styleField(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, VelkPalette::ivory());
    palette.setColor(QPalette::PlaceholderText, VelkPalette::muted());
    palette.setColor(QPalette::Highlight, VelkPalette::withOpacity(VelkPalette::gold(), 0.45));
    palette.setColor(QPalette::HighlightedText, VelkPalette::ivory());
    // The palette is set only when it differs, so repeated present() calls don't send the field a
    // new palette change each time.
    if (palette != field->palette())
        field->setPalette(palette);
}

} // namespace

// --- VelkCalendarSegmentedPicker ---

VelkCalendarSegmentedPicker::VelkCalendarSegmentedPicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("durationMinutes"));
    setFixedHeight(kPickerHeight);
    velkLiquidCapsule(this, false);
    thumb_ = new QWidget(this);
    // The thumb is created before any segment button, so the buttons stack above it. It is
    // transparent to the mouse, so clicks over it reach the buttons.
    thumb_->setAttribute(Qt::WA_TransparentForMouseEvents);
    velkLiquidCapsule(thumb_, true);
}

void VelkCalendarSegmentedPicker::present(const QList<std::pair<QString, int>>& segments, int chosen)
{
    // Buttons are only added or removed to match the segment count; existing ones are relabelled
    // below. Each click handler captures its index and reads values_ at click time, so a reused
    // button follows the newest values.
    while (buttons_.size() < segments.size()) {
        auto* button =
            new VelkCalendarButton(VelkCalendarButton::Ground::none, 10, QFont::Medium, &VelkPalette::muted, this);
        button->setObjectName(QStringLiteral("durationSegment"));
        // Ignored size policy: placeThumb() sets the geometry directly, and the buttons' own hints
        // must not affect the picker.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        const qsizetype index = buttons_.size();
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            // A click on the value already chosen, or on an index past the current values, emits
            // nothing.
            if (index < values_.size() && values_[index] != chosen_) {
                chosen_ = values_[index];
                emit chosenChanged(chosen_);
            }
        });
        button->show();
        buttons_.append(button);
    }
    while (buttons_.size() > segments.size())
        delete buttons_.takeLast();
    values_.clear();
    // chosen_ is stored even when no segment carries it; the thumb is then hidden by placeThumb().
    chosen_ = chosen;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        values_.append(segments[i].second);
        const bool selected = segments[i].second == chosen;
        buttons_[i]->setLabel(segments[i].first);
        buttons_[i]->setColour(selected ? VelkColourRole(&VelkPalette::paleGoldInk)
                                        : VelkColourRole(&VelkPalette::muted));
        // Every present() resets the checked state from the chosen value, whatever a click may
        // have toggled.
        buttons_[i]->setCheckable(true);
        buttons_[i]->setChecked(selected);
    }
    placeThumb();
}

void VelkCalendarSegmentedPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeThumb();
}

void VelkCalendarSegmentedPicker::placeThumb()
{
    const int n = int(buttons_.size());
    thumb_->setVisible(values_.contains(chosen_));
    if (n == 0)
        return;
    // Example: a width of 160 with three segments gives (160 − 4) / 3 = 52 per segment, with boxes
    // at x = 2, 54 and 106.
    const qreal segment = qreal(width() - 2 * kPickerInset) / n;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < n; ++i) {
        // In right-to-left layouts the first segment is placed at the far edge, so the order reads
        // the other way.
        const int visual = rtl ? n - 1 - i : i;
        const QRect box(int(kPickerInset + visual * segment), kPickerInset, int(segment + 0.5),
                        height() - 2 * kPickerInset);
        buttons_[i]->setGeometry(box);
        // The thumb takes the same box as the chosen segment, so it sits exactly under that
        // button.
        if (values_.value(i) == chosen_)
            thumb_->setGeometry(box);
    }
}

// --- VelkCalendarEventForm ---

VelkCalendarEventForm::VelkCalendarEventForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("createEventForm"));
    // Maximum vertical policy: the form never grows taller than its hint, which leaves spare
    // height below it in the slot.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    velkLiquidSurface(this, 12, false);

    heading_ = new VelkCalendarLine(11, QFont::DemiBold, &VelkPalette::ivory, this);
    heading_->setObjectName(QStringLiteral("formHeading"));

    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("eventTitle"));
    title_->setFrame(false);
    title_->setFont(VelkFont::system(11));
    title_->setTextMargins(10, 0, 10, 0);
    title_->setFixedHeight(32);
    styleField(title_);
    velkLiquidSurface(title_, 9, false);
    // Watched so that focus entering and leaving the title field can be reported; see
    // eventFilter().
    title_->installEventFilter(this);
    connect(title_, &QLineEdit::textEdited, this, &VelkCalendarEventForm::titleEdited);
    connect(title_, &QLineEdit::returnPressed, this, &VelkCalendarEventForm::saveRequested);

    time_ = new QTimeEdit(this);
    time_->setObjectName(QStringLiteral("eventStart"));
    time_->setFrame(false);
    // Without arrows, the time is changed only by typing or by the keyboard steps of the spin box.
    time_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    time_->setAlignment(Qt::AlignCenter);
    time_->setFont(VelkFont::system(11));
    time_->setFixedSize(88, 26);
    styleField(time_);
    velkLiquidSurface(time_, 9, false);
    connect(time_, &QTimeEdit::timeChanged, this, &VelkCalendarEventForm::timeEdited);

    durationLabel_ = new VelkCalendarLine(10, QFont::Normal, &VelkPalette::muted, this);
    durationLabel_->setObjectName(QStringLiteral("durationLabel"));
    duration_ = new VelkCalendarSegmentedPicker(this);
    duration_->setFixedWidth(160);
    connect(duration_, &VelkCalendarSegmentedPicker::chosenChanged, this, &VelkCalendarEventForm::durationChosen);

    save_ = new VelkCalendarButton(VelkCalendarButton::Ground::filledCapsule, 11, QFont::DemiBold, &VelkPalette::base,
                                   this);
    save_->setObjectName(QStringLiteral("saveEventButton"));
    save_->setPadding(13, 0);
    save_->setHeight(30);
    connect(save_, &QAbstractButton::clicked, this, &VelkCalendarEventForm::saveRequested);

    // The store's message sits beside "Save event": under the inputs there is no room
    // left in the tab's height.
    message_ = new VelkCalendarLine(9, QFont::Normal, &orange, this);
    message_->setObjectName(QStringLiteral("calendarMessage"));
    message_->setLineLimit(2);
    message_->setAlignment(Qt::AlignTrailing);
    // Ignored size policy: the message takes only the width the row has left and never widens the
    // row with its text.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Hidden until present() is given a non-empty message.
    message_->hide();

    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    fields->addWidget(title_, 1);
    fields->addWidget(time_, 0, Qt::AlignVCenter);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(durationLabel_, 0, Qt::AlignVCenter);
    actions->addWidget(duration_, 0, Qt::AlignVCenter);
    actions->addStretch();
    // The message's large stretch takes almost all spare width while it is shown. When it is
    // hidden, the stretch before it pushes Save to the trailing edge.
    actions->addWidget(message_, 1000);
    actions->addWidget(save_, 0, Qt::AlignVCenter);

    // Kept as a member so resizeEvent() can read the margins and adjust the spacing.
    column_ = new QVBoxLayout(this);
    auto* column = column_;
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(kFormSpacing);
    column->addWidget(heading_);
    column->addLayout(fields);
    column->addLayout(actions);
}

void VelkCalendarEventForm::present(const VelkCalendarFormContent& content)
{
    heading_->setText(content.heading);
    if (title_->placeholderText() != content.placeholder) {
        title_->setPlaceholderText(content.placeholder);
        title_->setAccessibleName(content.placeholder);
    }
    if (title_->text() != content.title)
        title_->setText(content.title);
    // Restyled on every present() because palette colours such as ivory and muted can change with
    // the appearance.
    styleField(title_);

    const QString format = content.twentyFourHour ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP");
    {
        // Signals are blocked while the time field is rewritten, so these programmatic changes do
        // not come back to the view as timeEdited.
        const QSignalBlocker quiet(time_);
        if (time_->locale() != content.timeLocale) {
            time_->setLocale(content.timeLocale);
            // Hours and minutes run left to right in every locale; a right-to-left field
            // would send typed digits to the sections in the wrong order.
            time_->setLayoutDirection(Qt::LeftToRight);
        }
        if (time_->displayFormat() != format)
            time_->setDisplayFormat(format);
        if (time_->time() != content.time)
            time_->setTime(content.time);
    }
    time_->setAccessibleName(content.timeLabel);
    styleField(time_);

    durationLabel_->setText(content.durationLabel);
    duration_->setAccessibleName(content.durationLabel);
    // Rebuilds the segments each time; the picker keeps its buttons and only relabels them.
    duration_->present(content.durations, content.durationMinutes);

    save_->setLabel(content.saveText);
    // Save is enabled only when the content allows it; returnPressed still emits saveRequested,
    // whatever this state.
    save_->setEnabled(content.canSave);

    message_->setText(content.message);
    // The line disappears entirely when there is no message, so the stretch before it keeps Save
    // at the trailing edge.
    message_->setVisible(!content.message.isEmpty());
}

void VelkCalendarEventForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Given less height than it needs (tall UI fonts), the form closes its two gaps
    // evenly rather than letting one of them go.
    const QMargins margins = column_->contentsMargins();
    // Rows are the heading's hint, the fixed 32-pixel title and the taller of Save (30) and the
    // picker (24).
    const int rows = heading_->sizeHint().height() + title_->height() + std::max(save_->height(), duration_->height());
    const int natural = margins.top() + margins.bottom() + rows + 2 * kFormSpacing;
    const int missing = std::max(0, natural - height());
    // Example with a heading hint of 14: natural = 22 + 76 + 16 = 114. At a height of 106, missing
    // = 8 and spacing = 8 − 4 = 4. At 101, missing = 13 and spacing = 8 − 7 = 1, raised to 3.
    const int spacing = std::max(kTightestSpacing, kFormSpacing - (missing + 1) / 2);
    if (column_->spacing() != spacing)
        column_->setSpacing(spacing);
}

bool VelkCalendarEventForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the title field's focus changes are reported. The base filter still runs, so the event
    // is delivered as usual.
    if (watched == title_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        emit titleFocusChanged(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}
