#pragma once

// The desktop each user road runs on, and what the roads share.

#include "platform/linux/VdirCalendarStore.h"
#include "store/VelkLanguage.h"
#include "store/VelkRecords.h"
#include "support/AccessibilityTree.h"
#include "support/BuildPaths.h"
#include "support/FakeServices.h"
#include "support/ScopedLanguageEnvironment.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/VelkProcess.h"
#include "support/XSession.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <memory>

// A screen size in test names and messages.
inline void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }

namespace user_roads {

constexpr int kStartMs = 20000;
constexpr int kWaitMs = 10000;

using Node = AccessibilityBus::Node;
using Role = AccessibilityBus::Role;
using State = AccessibilityBus::State;

// A text of the panel in `language`, as velk looks it up.
inline QString says(const QString& key, const QString& language = QStringLiteral("en"))
{
    FakeServices fakes;
    fakes.defaults->setString(VelkLanguage::defaultsKey, language);
    ScopedLanguageEnvironment scope(fakes.defaults, fakes.locale);
    return VelkLanguage::text(key);
}

// A text of the panel in `language` as its table in the sources has it, read apart from
// velk's own lookup.
inline QString tableSays(const QString& language, const QString& key)
{
    QFile file(QStringLiteral(VELK_SOURCE_DIR "/Resources/%1.lproj/Localizable.strings").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = QLatin1Char('"') + key + QStringLiteral("\" = \"");
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(prefix) && line.endsWith(QStringLiteral("\";")))
            return line.mid(prefix.size(), line.size() - prefix.size() - 2);
    return {};
}

// A user's day with velk on a desktop of its own, of the size the test is given: a tray,
// a private home holding a calendar folder with a few events, a Downloads folder and a
// settings file, and build/velk started as a user starts it. Every control is found
// through the accessibility tree, as a screen reader finds it, and used with the
// pointer and keyboard where velk says it is.
class UserRoads : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override
    {
        desktop = std::make_unique<XSession>(XSession::Options{GetParam()});
        ASSERT_TRUE(desktop->isRunning()) << qPrintable(desktop->error());
        const QDate today = QDate::currentDate();
        home.write(".local/share/velk/calendars/default/standup.ics", event("standup", "Standup", today));
        home.write(".local/share/velk/calendars/default/review.ics", event("review", "Review", today.addDays(1)));
        home.write("Downloads/report.pdf", "%PDF-1.4\n");
        home.write(".config/velk/defaults.json", "{\n    \"velk.hover\": true\n}\n");
        a11y = std::make_unique<AccessibilityBus>(
            desktop->environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        ASSERT_TRUE(a11y->isConnected()) << qPrintable(a11y->error());
        ASSERT_TRUE(desktop->startTrayHost());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !desktop->visibleWindows(QStringLiteral("trayer")).isEmpty(); }, kWaitMs));
        away();
    }

    void TearDown() override
    {
        if (HasFailure() && velk) {
            std::fprintf(stderr, "velk said: %s\n", velk->process().readAllStandardError().constData());
            if (app && velk->running())
                std::fprintf(stderr, "velk shows:\n%s\n", qPrintable(a11y->describe(*app)));
        }
        if (player && player->state() != QProcess::NotRunning) {
            player->kill();
            player->waitForFinished(kWaitMs);
        }
        velk.reset();
        a11y.reset();
        desktop.reset();
    }

    static QByteArray event(const char* uid, const char* title, QDate day)
    {
        const QByteArray date = day.toString("yyyyMMdd").toLatin1();
        return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velk//roads//EN\r\nBEGIN:VEVENT\r\nUID:") + uid +
               "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + date + "T100000\r\nDTEND:" + date +
               "T110000\r\nSUMMARY:" + title + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    QSize screen() const { return GetParam(); }
    // Under the notch, and far below it.
    QPoint notch() const { return {screen().width() / 2, 10}; }
    bool away() { return desktop->movePointer({screen().width() / 2, screen().height() * 2 / 3}); }

    // Started with its tree published, the pill on screen.
    void startVelk()
    {
        QProcessEnvironment env = desktop->environment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        velk = std::make_unique<VelkProcess>(VELK_EXECUTABLE, home.path(), env);
        ASSERT_TRUE(velk->running());
        app = a11y->application(QStringLiteral("velk"), kStartMs);
        ASSERT_TRUE(app.has_value()) << "velk published no accessibility tree";
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().has_value(); }, kStartMs)) << "no velk window at the top";
    }

    // velk's window at the top centre of the screen.
    std::optional<Node> window()
    {
        for (const Node& top : a11y->children(*app))
            if (top.has(State::showing) && top.extents.top() == 0 && top.extents.width() >= 200 &&
                std::abs(top.extents.center().x() - screen().width() / 2) <= 1)
                return top;
        return std::nullopt;
    }

    std::optional<Node> find(uint role, const QString& name, int timeoutMs = kWaitMs)
    {
        return a11y->find(*app, role, name, timeoutMs);
    }
    std::optional<Node> find(const std::function<bool(const Node&)>& match, int timeoutMs = kWaitMs)
    {
        return a11y->find(*app, match, timeoutMs);
    }
    // Whether a control so named shows now (a short look).
    bool shows(uint role, const QString& name) { return find(role, name, 0).has_value(); }

    bool click(QPoint at, int button = 1) { return desktop->movePointer(at) && desktop->click(button); }
    bool click(const std::optional<Node>& node, int button = 1) { return node && click(node->centre(), button); }
    bool key(const QString& keys)
    {
        return desktop->run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
    }
    bool wheel(QPoint at, int button, int turns)
    {
        if (!desktop->movePointer(at))
            return false;
        for (int i = 0; i < turns; ++i)
            if (!desktop->click(button))
                return false;
        return true;
    }

    // The control that `match` picks, its scroll view turned with the wheel until the
    // whole control is in sight.
    std::optional<Node> inSight(const std::function<bool(const Node&)>& match)
    {
        if (!find(match))
            return std::nullopt;
        int sideways = 5; // the wheel button that turns the row the way the control lies
        int before = INT_MAX;
        for (int attempt = 0; attempt < 30; ++attempt) {
            const QList<Node> walked = a11y->walk(*app);
            const auto it = std::find_if(walked.cbegin(), walked.cend(), match);
            if (it == walked.cend())
                return std::nullopt;
            const QRect sight = AccessibilityBus::inSight(walked, *it);
            if (sight == it->extents)
                return *it;
            // The scroll view: the nearest part above the control that is itself in sight.
            QRect clip;
            for (QString above = it->parent; clip.isEmpty() && !above.isEmpty();) {
                const auto up =
                    std::find_if(walked.cbegin(), walked.cend(), [&](const Node& n) { return n.path == above; });
                if (up == walked.cend())
                    break;
                clip = AccessibilityBus::inSight(walked, *up);
                above = up->parent;
            }
            if (clip.isEmpty())
                return std::nullopt;
            // Turned over the view's edge, where no control takes the wheel itself.
            if (it->extents.bottom() > clip.bottom() || it->extents.top() < clip.top()) {
                const bool down = it->extents.center().y() > clip.center().y();
                wheel({clip.left() + 4, clip.center().y()}, down ? 5 : 4, 2);
            } else {
                const int distance = std::abs(it->extents.center().x() - clip.center().x());
                if (distance > before)
                    sideways = sideways == 5 ? 4 : 5;
                before = distance;
                wheel(clip.center(), sideways, 3);
            }
            QTest::qWait(50);
        }
        return std::nullopt;
    }

    // The surfaces, told apart by what shows on them.
    bool previewShows(const QString& language = QStringLiteral("en"))
    {
        return shows(Role::pushButton, says(QStringLiteral("SHELF"), language));
    }
    bool panelShows()
    {
        return find([](const Node& n) { return n.role == Role::pageTab; }, 0).has_value();
    }
    bool pillShows() { return window().has_value() && !previewShows() && !panelShows(); }
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // A tab chosen with the pointer, where its button is once the row is turned to it.
    void chooseTab(VelkTab tab, const QString& language = QStringLiteral("en"))
    {
        const QString title = says(tab.rawValue(), language);
        const auto button = inSight([&](const Node& n) { return n.role == Role::pageTab && n.name == title; });
        ASSERT_TRUE(button.has_value()) << "no tab " << qPrintable(title) << " in sight\n" << qPrintable(describe());
        ASSERT_TRUE(click(button));
        ASSERT_TRUE(waitFor([&] {
            const auto chosen = find(Role::pageTab, title, 0);
            return chosen && chosen->has(State::selected);
        })) << qPrintable(title)
            << " is not the selected tab";
    }

    // Hovering the notch opens the preview; its shelf card opens the panel on the Shelf
    // tab; the tab row moves to `tab`.
    void openPanel(VelkTab tab, const QString& language = QStringLiteral("en"))
    {
        ASSERT_TRUE(desktop->movePointer(notch()));
        ASSERT_TRUE(waitFor([&] { return previewShows(language); })) << "no preview\n" << qPrintable(describe());
        ASSERT_TRUE(click(find(Role::pushButton, says(QStringLiteral("SHELF"), language))));
        ASSERT_TRUE(waitFor([&] { return panelShows(); })) << "no panel\n" << qPrintable(describe());
        if (tab != VelkTab::shelf)
            chooseTab(tab, language);
    }

    // A text field found by its name, clicked, so that it takes what is typed.
    void clickField(const QString& name)
    {
        const auto field = inSight([&](const Node& n) { return n.name == name && n.has(State::editable); });
        ASSERT_TRUE(field.has_value()) << "no field " << qPrintable(name) << "\n" << qPrintable(describe());
        ASSERT_TRUE(click(field));
        ASSERT_TRUE(waitFor([&] {
            const auto now = find([&](const Node& n) { return n.name == name && n.has(State::editable); }, 0);
            return now && now->has(State::focused);
        })) << qPrintable(name)
            << " does not take the keyboard";
    }
    // A button (or any control) found by its role and name, pressed.
    void press(uint role, const QString& name)
    {
        const auto control = inSight([&](const Node& n) { return n.role == role && n.name == name; });
        ASSERT_TRUE(control.has_value()) << "no " << qPrintable(name) << "\n" << qPrintable(describe());
        ASSERT_TRUE(click(control));
    }

    // The settings file as velk wrote it; an empty object while it does not parse.
    QJsonObject settings() const
    {
        QFile file(home.file(".config/velk/defaults.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    QString settingsText() const
    {
        QFile file(home.file(".config/velk/defaults.json"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                              : QStringLiteral("(no settings file)");
    }
    bool settingSays(const QString& key, const QString& value)
    {
        return waitFor([&] { return settings().value(key).toString() == value; });
    }
    // The stored to-dos (kept as data, base64 in the file).
    QList<VelkTask> tasks() const
    {
        const QByteArray data =
            QByteArray::fromBase64(settings().value("velk.tasks").toObject().value("data").toString().toLatin1());
        return VelkTask::decodeList(data).value_or(QList<VelkTask>());
    }

    // The tray icon's menu, opened by a right-click on the icon (in the tray at the
    // bottom of the screen), once its item `item` shows.
    std::optional<Node> openTrayMenu(const QString& item)
    {
        std::optional<QRect> icon;
        (void)waitFor([&] {
            for (quint64 w : desktop->visibleWindows(QStringLiteral("velk")))
                if (const auto f = desktop->geometry(w); f && f->top() > screen().height() - 100)
                    icon = f;
            return icon.has_value();
        });
        if (!icon || !click(icon->center(), 3))
            return std::nullopt;
        const auto menu = a11y->announced(
            [](const Node& n) { return (n.role == Role::popupMenu || n.role == Role::menu) && n.has(State::showing); },
            kWaitMs);
        if (!menu)
            return std::nullopt;
        return a11y->find(*menu, Role::menuItem, item, kWaitMs);
    }

    QString describe() { return app ? a11y->describe(*app) : QString(); }

    // The language list: the picker in the row titled "Language" (a picker is named for
    // what it shows), in the language the panel speaks.
    std::optional<Node> languagePicker(const QString& language)
    {
        const QString title = says(QStringLiteral("Language"), language);
        std::optional<Node> found;
        (void)waitFor([&] {
            bool inRow = false;
            for (const Node& n : a11y->walk(*app)) {
                inRow = inRow || (n.role == Role::label && n.name == title);
                if (inRow && n.role == Role::comboBox) {
                    found = n;
                    return true;
                }
            }
            return false;
        });
        if (!found)
            return std::nullopt;
        const QString path = found->path;
        return inSight([&](const Node& n) { return n.path == path; });
    }
    // The preview, opened at the notch and left, is still there `delayMs` after the
    // pointer left, and goes afterwards. Proven by a look that fell inside the delay: one
    // sent late in it whose answer says the preview shows, or one answered early in it
    // that says it is gone (a fault). Where the machine answered too slowly for either,
    // the road is taken again.
    void keptAfterLeaving(int delayMs, const QString& language)
    {
        constexpr int kLateInTheDelayMs = 250; // how late a look counts as proof
        QStringList looks;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            ASSERT_TRUE(desktop->movePointer(notch()));
            ASSERT_TRUE(waitFor([&] { return previewShows(language); })) << qPrintable(describe());
            const auto card = find(Role::pushButton, says(QStringLiteral("SHELF"), language), 0);
            ASSERT_TRUE(card.has_value());
            // Taken before the pointer moves: it cannot have left earlier.
            QElapsedTimer left;
            left.start();
            ASSERT_TRUE(away());
            qint64 lastShownAt = -1, goneAt = -1;
            while (left.elapsed() < delayMs + kWaitMs) {
                const qint64 sent = left.elapsed();
                const bool showing = a11y->showsNow(*card);
                const qint64 answered = left.elapsed();
                if (!showing) {
                    goneAt = answered;
                    break;
                }
                lastShownAt = sent;
                QTest::qWait(10);
            }
            looks << QStringLiteral("attempt %1: last seen %2 ms, gone by %3 ms after leaving")
                         .arg(attempt)
                         .arg(lastShownAt)
                         .arg(goneAt);
            ASSERT_GE(goneAt, 0) << "the preview never went\n" << qPrintable(describe());
            ASSERT_GE(goneAt, delayMs) << "the preview went before its delay: " << qPrintable(looks.join("; "));
            if (lastShownAt >= delayMs - kLateInTheDelayMs)
                break;
            ASSERT_LT(attempt, 3) << "no look fell late in the delay: " << qPrintable(looks.join("; "));
        }
        EXPECT_TRUE(waitFor([&] { return pillShows(); })) << qPrintable(describe());
    }

    // The entry `name` of the open list of the combo box `box`, turned with the wheel
    // until its full height is in sight; its extents then are the part in sight.
    std::optional<Node> listEntry(const Node& box, const QString& name)
    {
        for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < kWaitMs; QTest::qWait(50)) {
            if (!waited.isValid())
                waited.start();
            const QList<Node> walked = a11y->walk(box);
            const auto it = std::find_if(walked.cbegin(), walked.cend(),
                                         [&](const Node& n) { return n.role == Role::listItem && n.name == name; });
            const auto list = std::find_if(walked.cbegin(), walked.cend(), [&](const Node& n) {
                return n.role == Role::list && it != walked.cend() && n.path == it->parent;
            });
            if (list == walked.cend())
                continue;
            const QRect sight = AccessibilityBus::inSight(walked, *it);
            if (!sight.isEmpty() && sight.top() == it->extents.top() && sight.bottom() == it->extents.bottom()) {
                Node seen = *it;
                seen.extents = sight;
                return seen;
            }
            wheel(list->extents.center(), it->extents.center().y() > list->extents.center().y() ? 5 : 4, 1);
        }
        return std::nullopt;
    }

    // A rest longer than the close delay (0.42 s unless changed).
    static constexpr int restMs = 800;

    TempFolder home;
    std::unique_ptr<XSession> desktop;
    std::unique_ptr<AccessibilityBus> a11y;
    std::unique_ptr<VelkProcess> velk;
    std::optional<Node> app;
    std::unique_ptr<QProcess> player;
};

inline std::string screenName(const ::testing::TestParamInfo<QSize>& info)
{
    return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

} // namespace user_roads
