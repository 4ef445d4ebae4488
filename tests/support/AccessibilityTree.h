#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

// The objects a program announced as shown, as the bus signals them.
class ShownObjects : public QObject {
    Q_OBJECT
public:
    QList<std::pair<QString, QString>> shown; // service, path; latest last

public slots:
    void stateChanged(const QDBusMessage& message);
};

// What a screen reader sees of a running program: the accessibility bus (AT-SPI) of a
// session, asked over D-Bus. The bus is started when this object is made, so that a
// program started afterwards finds it and publishes its tree on it.
class AccessibilityBus {
public:
    // The roles and states the tests ask about, as AT-SPI numbers them.
    enum Role : uint {
        checkBox = 7,
        comboBox = 11,
        filler = 20,
        frame = 23,
        label = 29,
        list = 31,
        listItem = 32,
        menu = 33,
        menuItem = 35,
        pageTab = 37,
        pageTabList = 38,
        panel = 39,
        popupMenu = 41,
        pushButton = 43,
        radioButton = 44,
        scrollBar = 48,
        scrollPane = 49,
        separator = 50,
        slider = 51,
        spinButton = 52,
        text = 61,
        toggleButton = 62,
        window = 69,
        entry = 79,
    };
    enum State : int {
        checked = 4,
        editable = 7,
        enabled = 8,
        focused = 12,
        selected = 23,
        showing = 25,
        visible = 30,
    };

    // One object of the tree as it was when it was read.
    struct Node {
        QString service;
        QString path;
        QString parent; // its path, where it was reached from above
        uint role = 0;
        QString name;
        quint64 states = 0;
        QRect extents; // screen coordinates
        int depth = 0;

        bool has(State state) const { return states & (quint64(1) << state); }
        QPoint centre() const { return extents.center(); }
    };

    // On the session bus at `sessionAddress`.
    explicit AccessibilityBus(const QString& sessionAddress);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool isConnected() const { return connection_.isConnected(); }
    const QString& error() const { return error_; }

    // The root of the program registered under `name` (its application name), once it is there.
    std::optional<Node> application(const QString& name, int timeoutMs);

    // The latest object shown that `match` picks, waited for. Popups (menus) are no
    // children of their program in the tree: they are only announced.
    std::optional<Node> announced(const std::function<bool(const Node&)>& match, int timeoutMs);

    // Everything showing under `root`, root first, depth first; a subtree that does not
    // show is left out whole.
    QList<Node> walk(const Node& root);

    // The first showing object under `root` of `role` named `name`, waited for.
    std::optional<Node> find(const Node& root, uint role, const QString& name, int timeoutMs);
    std::optional<Node> find(const Node& root, const std::function<bool(const Node&)>& match, int timeoutMs);

    // Read again: states and extents move while the program runs.
    Node refreshed(const Node& node);
    // Whether `node` shows now: one short question, for looks that must land inside a
    // moment. An object that is gone does not show.
    bool showsNow(const Node& node);
    // The text of an object that has text (a field, a label).
    QString readText(const Node& node);
    QList<Node> children(const Node& node);
    QString roleName(const Node& node);
    // A slider's value and its range's top.
    double value(const Node& node)
    {
        return property(node.service, node.path, QStringLiteral("CurrentValue"), kValue).toDouble();
    }
    double maximum(const Node& node)
    {
        return property(node.service, node.path, QStringLiteral("MaximumValue"), kValue).toDouble();
    }

    // The part of `node` on screen: its extents clipped by those of everything above it
    // in `walked` (what walk() gave).
    static QRect inSight(const QList<Node>& walked, const Node& node);

    // The tree under `root` as lines of "role \"name\" [x,y wxh]", for failure messages.
    QString describe(const Node& root);

private:
    Node read(const QString& service, const QString& path, int depth);
    quint64 states(const QString& service, const QString& path);
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& arguments = {});
    static constexpr const char* kValue = "org.a11y.atspi.Value";
    QVariant property(const QString& service, const QString& path, const QString& name,
                      const char* interface = "org.a11y.atspi.Accessible");

    QString error_;
    QString connectionName_;
    ShownObjects announcements_;
    QDBusConnection connection_{QString()};
};
