/*
 * Checks the to-do tab against a fixture store. Each test builds a VelkTasksView over the shared
 * store, drives it with QTest through the new-task field, the buttons and the scroll bar, and
 * calls settle() so refreshes and layouts run. It then checks both the store's task list and the
 * cards the list widget holds. Helpers find view members by object name, and row() maps a store
 * position to its card by id.
 */
#include "tabs/StoreViewFixture.h"

#include "controls/VelkPalette.h"
#include "tabs/VelkTaskList.h"
#include "tabs/VelkTasksView.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {

class VelkTasksViewTest : public StoreViewFixture {
protected:
    void SetUp() override
    {
        StoreViewFixture::SetUp();
        // The view holds the fixture's store, so the store must exist first; a unique_ptr lets
        // tests destroy and rebuild the view over the same store.
        view = std::make_unique<VelkTasksView>(*store);
        showAsTab(*view);
    }

    // Looked up by object name on every call rather than cached, so they still find the members
    // after a test rebuilds the view.
    QLineEdit* field() { return child<QLineEdit>(*view, QStringLiteral("newTask")); }
    VelkTaskList* list() { return child<VelkTaskList>(*view, QStringLiteral("list")); }
    QLabel* emptyText() { return child<QLabel>(*view, QStringLiteral("emptyText")); }

    // Goes the same way a user does, typing and pressing Return, then settles so the store's
    // change reaches the list.
    void add(const QString& title)
    {
        field()->setText(title);
        QTest::keyClick(field(), Qt::Key_Return);
        settle();
    }

    // Maps a store position to its card through the task's id; the list has cards only for rows in
    // sight, so a task scrolled away has none.
    VelkTaskRow* row(int index)
    {
        const QUuid id = store->tasks().value(index).id;
        VelkTaskRow* r = list()->row(id);
        // Throwing ends the test with a message instead of letting a null card be dereferenced.
        if (!r)
            throw std::runtime_error("no card for that to-do");
        return r;
    }

    // Titles in store order, so the cases can compare the whole list at once.
    QStringList titles() const
    {
        QStringList t;
        for (const VelkTask& task : store->tasks())
            t << task.title;
        return t;
    }

    std::unique_ptr<VelkTasksView> view;
};

TEST_F(VelkTasksViewTest, ReturnAndPlusBothAddTheTypedTextAndEmptyTheField)
{
    // Each case picks Return or a click on the "add" button, plus the text typed and the titles
    // the store should end up with.
    const struct {
        const char* name;
        bool byReturn;
        QString typed;
        QStringList stored;
    } cases[] = {
        {"Return", true, QStringLiteral("Buy milk"), {QStringLiteral("Buy milk")}},
        {"plus", false, QStringLiteral("Buy milk"), {QStringLiteral("Buy milk")}},
        {"trimmed by the store", false, QStringLiteral("  Call Ana\n"), {QStringLiteral("Call Ana")}},
        {"only spaces and line breaks", true, QStringLiteral("  \n\t \n"), {}},
        {"nothing", true, QString(), {}},
        {"5,000 spaces", false, QString(5000, QLatin1Char(' ')), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the store before every case, so each case's expected list stands alone.
        store->setTasks({});
        settle();
        field()->setText(c.typed);
        if (c.byReturn)
            QTest::keyClick(field(), Qt::Key_Return);
        else
            QTest::mouseClick(child(*view, QStringLiteral("add")), Qt::LeftButton);
        settle();
        EXPECT_EQ(titles(), c.stored);
        // The field empties even when the store took nothing, as in the blank and all-space cases.
        EXPECT_EQ(field()->text(), QString());
        EXPECT_EQ(view->newTask(), QString());
        // One card per stored task: 1 for the first three cases, 0 for the rest.
        EXPECT_EQ(list()->rows().size(), c.stored.size());
    }
}

TEST_F(VelkTasksViewTest, TheCheckTogglesACardInPlaceAndDeleteRemovesOnlyItsOwn)
{
    add(QStringLiteral("One"));
    add(QStringLiteral("Two"));
    add(QStringLiteral("Three"));
    // Three tasks make the middle one a card with neighbours on both sides, so a delete can be
    // checked for removing only its own.
    VelkTaskRow* second = row(1);
    const int top = second->y();
    EXPECT_EQ(second->title()->text(), QStringLiteral("Two"));
    EXPECT_FALSE(second->title()->struckThrough());
    EXPECT_EQ(second->title()->colour(), VelkPalette::ivory());
    EXPECT_EQ(second->checkButton()->symbol(), QStringLiteral("circle"));

    QTest::mouseClick(second->checkButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->tasks()[1].done);
    // Same pointer and same y below show the card is updated, not rebuilt or moved.
    EXPECT_EQ(row(1), second) << "the same card, changed in place";
    EXPECT_EQ(second->y(), top);
    EXPECT_TRUE(second->title()->struckThrough());
    EXPECT_EQ(second->title()->colour(), VelkPalette::muted());
    EXPECT_EQ(second->checkButton()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(second->checkButton()->colour(), VelkPalette::goldInk());
    EXPECT_FALSE(emptyText()->isVisible()) << "a list of done to-dos is still a list";

    // A second click undoes the first.
    QTest::mouseClick(second->checkButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(store->tasks()[1].done);
    EXPECT_FALSE(second->title()->struckThrough());

    // Clicking the title or the card does nothing.
    QTest::mouseClick(second->title(), Qt::LeftButton);
    // Clicks 3 px below the card's top edge at mid-width, away from both buttons, to hit the card
    // itself.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, 3));
    settle();
    EXPECT_FALSE(store->tasks()[1].done);

    QTest::mouseClick(second->deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Three")}));
    EXPECT_EQ(list()->rows().size(), 2);
    // After the delete, "Three" moves up from index 2 to index 1.
    EXPECT_EQ(row(1)->title()->text(), QStringLiteral("Three"));
}

TEST_F(VelkTasksViewTest, TheEmptyTextShowsOnlyWithoutToDos)
{
    // A fresh store has no tasks, so the text shows before anything is added.
    EXPECT_TRUE(emptyText()->isVisible());
    EXPECT_EQ(emptyText()->text(), QStringLiteral("All clear. Add your first task above."));
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Add a task\u2026"));
    add(QStringLiteral("One"));
    EXPECT_FALSE(emptyText()->isVisible());
    QTest::mouseClick(row(0)->deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(emptyText()->isVisible());
    // The text shares the height below the field with the empty list, centred in its half.
    EXPECT_NEAR(emptyText()->height(), list()->height(), 1);
    EXPECT_EQ(emptyText()->alignment(), Qt::AlignCenter);
}

// Text typed but never submitted belongs to the view: a rebuilt view starts with an empty field,
// and the store gets no task.
TEST_F(VelkTasksViewTest, TheTypedTextGoesWithTheView)
{
    field()->setText(QStringLiteral("half typed"));
    view.reset();
    view = std::make_unique<VelkTasksView>(*store);
    showAsTab(*view);
    EXPECT_EQ(view->newTask(), QString());
    EXPECT_TRUE(store->tasks().isEmpty());
}

TEST_F(VelkTasksViewTest, ALongTitleWrapsInsideItsCardWithTheButtonsCentred)
{
    add(QStringLiteral("Short"));
    // Wrapping can't break this title at a space, so the card has to break inside the word.
    add(QString(5000, QLatin1Char('x'))); // one word longer than any line
    add(QStringLiteral("word ").repeated(400).trimmed());
    // The one-line card height is the yardstick; a wrapped card must be over five times as tall.
    const int oneLine = row(0)->height();
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        // Only cards in sight exist, so each long row is scrolled into view before its card is
        // read.
        list()->scrollToIndex(i);
        settle();
        VelkTaskRow* r = row(i);
        EXPECT_GT(r->height(), 5 * oneLine) << "wraps onto many lines";
        EXPECT_LE(r->geometry().right(), list()->viewport()->width() - 1);
        // The title ends before the delete button, so wrapped text never runs under it.
        EXPECT_LE(r->title()->geometry().right(), r->deleteButton()->x());
        EXPECT_NEAR(r->checkButton()->geometry().center().y(), r->height() / 2, 1);
        EXPECT_NEAR(r->deleteButton()->geometry().center().y(), r->height() / 2, 1);
    }
}

TEST_F(VelkTasksViewTest, AThousandToDosOpenWithCardsOnlyForThoseInSight)
{
    QList<VelkTask> many;
    for (int i = 0; i < 1000; ++i)
        many.append(VelkTask{QUuid::createUuid(), QStringLiteral("To-do %1").arg(i), i % 3 == 0});
    store->setTasks(many);
    // Rebuilt after the store is filled, so the view opens on all 1000 at once.
    view.reset();
    view = std::make_unique<VelkTasksView>(*store);
    showAsTab(*view);

    EXPECT_EQ(list()->count(), 1000);
    const int inSight = int(list()->rows().size());
    EXPECT_GT(inSight, 2);
    EXPECT_LT(inSight, 15);
    // No cards beyond those in sight are kept as hidden children.
    EXPECT_EQ(view->findChildren<VelkTaskRow*>().size(), inSight);

    // Down to the last one; a change to a to-do elsewhere keeps the scroll position.
    QScrollBar* bar = list()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    ASSERT_NE(list()->row(many.last().id), nullptr);
    EXPECT_EQ(list()->row(many.last().id)->title()->text(), QStringLiteral("To-do 999"));
    // At the end of the scroll range, the last card's bottom edge sits within the viewport.
    EXPECT_LE(list()->row(many.last().id)->geometry().bottom(), list()->viewport()->height());
    const int position = bar->value();
    // The first to-do is far out of sight; changing it must not move the scroll bar.
    store->toggleTask(many.first().id);
    settle();
    EXPECT_EQ(bar->value(), position);
    EXPECT_LT(view->findChildren<VelkTaskRow*>().size(), 30) << "cards out of sight are reused, not piled up";

    // Back up through rows measured for the first time: the cards in sight do not jump.
    bar->setValue(bar->maximum() / 2);
    settle();
    // From the middle, a 1 px scroll up brings in rows above not yet measured; the top card in
    // sight must move down by exactly that 1 px.
    VelkTaskRow* first = list()->rows().first();
    const QUuid id = first->id();
    const int y = first->y();
    bar->setValue(bar->value() - 1);
    settle();
    ASSERT_NE(list()->row(id), nullptr);
    EXPECT_EQ(list()->row(id)->y(), y + 1);
}

} // namespace
