#include "controls/VelkClampedText.h"
#include "store/StoreFixture.h"
#include "tabs/TabTestHelpers.h"
#include "tabs/VelkClipboardView.h"
#include "tabs/VelkNotesView.h"
#include "tabs/VelkShelfView.h"

#include <QEvent>
#include <functional>

namespace {

class VelkTabsLanguageTest : public StoreFixture {};

} // namespace

// Each tab's own fixed texts follow a change of language (the shared controls follow
// by themselves); what the user or the store wrote does not change.
TEST_F(VelkTabsLanguageTest, FixedTextsFollowTheChosenLanguage)
{
    auto store = makeStore();
    store->setIsReceivingFiles(true);
    struct Case {
        const char* what;
        std::function<QWidget*()> build;
        const char* member;
        QString key;
    };
    const std::vector<Case> cases{
        {"drop view title", [&] { return new VelkShelfView(*store); }, "fileShelfTitle", "FILE SHELF"},
        {"drop card", [&] { return new VelkShelfView(*store); }, "releaseTitle", "Release to add to Shelf"},
        {"empty shelf", [&] { return new VelkShelfView(*store); }, "emptyDetail",
         "Your personal shelf stays available from the notch."},
        {"notes badge", [&] { return new VelkNotesView(*store); }, "autosaved", "AUTOSAVED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes.defaults->setString(VelkLanguage::defaultsKey, QStringLiteral("en"));
        std::unique_ptr<QWidget> view(c.build());
        auto& label = child<VelkClampedText>(*view, c.member);
        EXPECT_EQ(label.text(), c.key);

        fakes.defaults->setString(VelkLanguage::defaultsKey, QStringLiteral("fr"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(view.get(), &change);
        EXPECT_EQ(label.text(), VelkLanguage::text(c.key));
        EXPECT_NE(label.text(), c.key);
    }

    // The clipboard's empty states are shown as written, in any language.
    store->setClipboardEnabled(false);
    VelkClipboardView clipboard(*store);
    EXPECT_EQ(child<VelkClampedText>(clipboard, "emptyTitle").text(), QStringLiteral("Clipboard capture is off"));
}
