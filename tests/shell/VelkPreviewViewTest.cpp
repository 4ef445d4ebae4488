#include "shell/RootViewFixture.h"

#include "controls/VelkDateText.h"
#include "controls/VelkEqualizer.h"
#include "controls/VelkPlainControls.h"
#include "shell/VelkPreviewMusicCard.h"
#include "shell/VelkPreviewView.h"
#include "store/CalendarFeed.h"
#include "store/FocusSession.h"
#include "store/VelkLanguage.h"

#include <QTest>

namespace {

class PreviewViewTest : public RootViewFixture {
protected:
    VelkPreviewView& open()
    {
        store->showPreview();
        showRoot();
        return find<VelkPreviewView>(QStringLiteral("VelkPreviewView"));
    }
    void click(const QString& path) { QTest::mouseClick(&find(path), Qt::LeftButton); }
    QString card(const char* name, const char* line) { return text(QString::fromLatin1(name) + '/' + line); }
    void addEvents(int n)
    {
        QList<VelkEvent> events;
        for (int i = 0; i < n; ++i)
            events.append({QString::number(i), QStringLiteral("Talk"), fakes.clock->now().addDays(-1),
                           fakes.clock->now().addDays(-1).addSecs(600), false, QString()});
        store->calendar().setCalendarEvents(events);
    }
};

TEST_F(PreviewViewTest, TheQuickCardsShowTheStoreAsItIs)
{
    const struct {
        bool running;
        int seconds;
        int files;
        int events; // past ones count too
        const char* heading;
        const char* clock;
        const char* shelf;
        const char* upcoming;
    } cases[] = {
        {false, 1500, 0, 0, "FOCUS", "25:00", "0 files", "0 upcoming"},
        {true, 65, 1, 1, "FOCUSING", "01:05", "1 files", "1 upcoming"},
        {true, 3600, 30, 12, "FOCUSING", "60:00", "30 files", "12 upcoming"},
    };
    open();
    for (const auto& c : cases) {
        store->focus().setIsTimerRunning(c.running);
        store->focus().setSecondsRemaining(c.seconds);
        addFiles(c.files);
        addEvents(c.events);
        settle();
        EXPECT_EQ(card("focusCard", "heading"), c.heading);
        EXPECT_EQ(card("focusCard", "value"), c.clock);
        EXPECT_EQ(card("focusCard", "caption"), "Focus timer");
        EXPECT_EQ(card("shelfCard", "value"), c.shelf);
        EXPECT_EQ(card("calendarCard", "caption"), c.upcoming);
        const platform::DateFormatter* formatter = store->dateFormatter();
        EXPECT_EQ(card("calendarCard", "value"),
                  VelkDateText::calendarCardDate(formatter, fakes.clock->now(), VelkDateText::systemLocale(formatter)));
    }
}

TEST_F(PreviewViewTest, EveryCardAndLinkOpensThePanelOnItsTab)
{
    const struct {
        const char* path;
        VelkTab tab;
    } cases[] = {
        {"musicCard/titleArea", VelkTab::media}, {"focusCard/button", VelkTab::focus},
        {"shelfCard/button", VelkTab::shelf},    {"calendarCard/button", VelkTab::calendar},
        {"link.Music", VelkTab::media},          {"link.Shelf", VelkTab::shelf},
        {"link.Notes", VelkTab::notes},          {"link.To-dos", VelkTab::tasks},
        {"link.Downloads", VelkTab::downloads},  {"link.More", VelkTab::settings},
    };
    for (const auto& c : cases) {
        store->setSelectedTab(VelkTab::mirror);
        store->setExpanded(false);
        open();
        click(QString::fromLatin1(c.path));
        EXPECT_EQ(store->selectedTab(), c.tab) << c.path;
        EXPECT_TRUE(store->expanded()) << c.path;
        EXPECT_FALSE(store->preview()) << c.path;
        root.reset();
    }
}

// The title goes in as the English one; in a right-to-left language it is isolated, so
// its own direction holds inside the sentence.
TEST_F(PreviewViewTest, LinksSayWhatTheyOpen)
{
    const struct {
        const char* language;
        QString tip;
    } cases[] = {
        {"fr", QStringLiteral("Ouvrir Downloads")},
        {"ar", QStringLiteral("فتح \u2066Downloads\u2069")},
        {"ur", QStringLiteral("\u2066Downloads\u2069 کھولیں")},
    };
    for (const auto& c : cases) {
        store->setLanguageSelection(QString::fromLatin1(c.language));
        open();
        auto& link = find(QStringLiteral("link.Downloads"));
        EXPECT_EQ(link.toolTip(), c.tip) << c.language;
        EXPECT_EQ(text(QStringLiteral("link.Downloads/title")), VelkLanguage::text(QStringLiteral("Downloads")));
        root.reset();
    }
}

// The counts read in the chosen language, in its own digits: Arabic-Indic in Arabic,
// Bengali in Bengali, as the language's dates write them.
TEST_F(PreviewViewTest, TheCountsReadInTheChosenLanguage)
{
    store->setLanguageSelection(QStringLiteral("ar"));
    open();
    addFiles(12);
    settle();
    EXPECT_EQ(card("shelfCard", "value"), QStringLiteral("١٢ ملفات"));
    EXPECT_EQ(card("calendarCard", "caption"), QStringLiteral("٠ قادمة"));
    store->setLanguageSelection(QStringLiteral("bn"));
    settle();
    EXPECT_EQ(card("shelfCard", "value"), QStringLiteral("১২ ফাইল"));
    store->setLanguageSelection(QStringLiteral("fr"));
    addFiles(2);
    settle();
    EXPECT_EQ(card("shelfCard", "value"), QStringLiteral("2 fichiers"));
    EXPECT_EQ(card("calendarCard", "caption"), QStringLiteral("0 à venir"));
}

TEST_F(PreviewViewTest, PinKeepsThePreviewAndCloseLeavesThePinAsItIs)
{
    open();
    auto& pin = find<VelkSymbolButton>(QStringLiteral("pin"));
    EXPECT_EQ(pin.symbol(), "pin");
    EXPECT_EQ(pin.toolTip(), "Keep VELK open");
    click(QStringLiteral("pin"));
    settle();
    EXPECT_TRUE(store->pinned());
    EXPECT_TRUE(store->preview());
    EXPECT_EQ(pin.symbol(), "pin.fill");
    EXPECT_EQ(pin.toolTip(), "Unpin VELK");

    EXPECT_EQ(find(QStringLiteral("close")).toolTip(), "Close VELK");
    click(QStringLiteral("close"));
    EXPECT_FALSE(store->preview());
    EXPECT_FALSE(store->expanded());
    EXPECT_TRUE(store->pinned()) << "the next preview stays open too";
}

TEST_F(PreviewViewTest, TheMusicCardShowsTheTrackOrItsOwnLines)
{
    open();
    EXPECT_EQ(text(QStringLiteral("musicCard/title")), VelkLanguage::text(QStringLiteral("Your music")));
    EXPECT_EQ(text(QStringLiteral("musicCard/artist")), VelkLanguage::text(QStringLiteral("Music & Spotify")));
    EXPECT_EQ(find<VelkSymbolButton>(QStringLiteral("musicCard/playPause")).symbol(), "play.fill");
    EXPECT_FALSE(find(QStringLiteral("musicCard/cover")).property("artwork").toBool());
    EXPECT_FALSE(find<VelkEqualizer>(QStringLiteral("musicCard/equalizer")).playing());

    media().setArtist(QStringLiteral("Bill Evans"));
    playTrack(QStringLiteral("Peace Piece"));
    settle();
    EXPECT_EQ(text(QStringLiteral("musicCard/title")), "Peace Piece");
    EXPECT_EQ(text(QStringLiteral("musicCard/artist")), "Bill Evans");
    EXPECT_EQ(find<VelkSymbolButton>(QStringLiteral("musicCard/playPause")).symbol(), "pause.fill");
    EXPECT_TRUE(find<VelkEqualizer>(QStringLiteral("musicCard/equalizer")).playing());
    EXPECT_FALSE(find(QStringLiteral("musicCard/cover")).property("artwork").toBool())
        << "a track without artwork keeps the placeholder";
}

TEST_F(PreviewViewTest, TransportButtonsReachThePlayerAndTheCoverDoesNothing)
{
    open();
    fakes.nowPlaying->commands.clear();
    click(QStringLiteral("musicCard/previous"));
    click(QStringLiteral("musicCard/playPause"));
    click(QStringLiteral("musicCard/next"));
    EXPECT_EQ(fakes.nowPlaying->commands, (std::vector<qint64>{5, 2, 4}));
    EXPECT_TRUE(store->preview()) << "the transport leaves the preview open";

    fakes.nowPlaying->commands.clear();
    click(QStringLiteral("musicCard/cover"));
    EXPECT_TRUE(store->preview());
    EXPECT_FALSE(store->expanded());
    EXPECT_TRUE(fakes.nowPlaying->commands.empty());
}

TEST_F(PreviewViewTest, LongTextsAndOddArtworkKeepEveryCardItsSize)
{
    const QString longText = QString(300, QLatin1Char('W'));
    open();
    for (const QSize artwork : {QSize(1, 1), QSize(8000, 3000)}) {
        playTrack(longText);
        media().setArtist(longText);
        media().setArtwork(QImage(artwork, QImage::Format_RGB32));
        addFiles(30);
        settle();
        EXPECT_TRUE(find(QStringLiteral("musicCard/cover")).property("artwork").toBool());
        for (const char* line : {"musicCard/title", "musicCard/artist"}) {
            auto& label = find<VelkOneLineText>(QString::fromLatin1(line));
            EXPECT_NE(label.shownText(), label.text()) << line << " is cut";
            EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << line;
        }
        EXPECT_EQ(find(QStringLiteral("musicCard")).size(), QSize(280, 86));
        EXPECT_EQ(find(QStringLiteral("focusCard")).size(), QSize(147, 86));
        EXPECT_EQ(find(QStringLiteral("VelkPreviewView")).size(), QSize(820, 165));
    }
}

} // namespace
