/*
 * Reads a running program's accessibility tree the way a screen reader does, by asking the AT-SPI
 * bus over D-Bus. The constructor asks the session bus for the accessibility bus address, connects
 * to it, asks for showing-state events and routes StateChanged signals into announcements_. Every
 * reader goes through call(), a blocking request. read() turns one object into a Node; children()
 * and walk() build depth-first lists of showing Nodes; application(), find() and announced() poll
 * with QTest::qWaitFor until a match or the timeout. When the constructor fails it sets error_, so
 * callers should check isConnected() or error() first.
 */
#include "support/AccessibilityTree.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTest>
#include <QUuid>

namespace {

// Bounds every request made through call(), so an object that never answers fails one question
// after three seconds instead of stalling the test.
constexpr int kCallMs = 3000;
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
// The registry's root object, whose children are the applications registered on the bus.
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");

// An a(so) list of object references.
QList<std::pair<QString, QString>> references(const QVariant& value)
{
    // The value arrives as a D-Bus array of (string, object path) structures; an empty array gives
    // an empty list.
    QList<std::pair<QString, QString>> result;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        result.append({service, path.path()});
    }
    argument.endArray();
    return result;
}

} // namespace

AccessibilityBus::AccessibilityBus(const QString& sessionAddress)
{
    // A fresh UUID keeps this named connection apart from any other made in the same process.
    const QString sessionName = QStringLiteral("a11y-session-") + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, sessionName);
    // Asking for the address starts the bus (and sets the X root window's AT_SPI_BUS, where
    // programs look for it too).
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Allows longer than kCallMs, since this call may have to start the bus before it can answer.
    const QDBusMessage reply = session.call(ask, QDBus::Block, 10000);
    // The session bus is needed only for this one question, so it is dropped whether or not the
    // answer came.
    QDBusConnection::disconnectFromBus(sessionName);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error_ = QStringLiteral("no accessibility bus: ") + reply.errorMessage();
        return;
    }
    // A second unique name, which the destructor uses to drop this connection.
    connectionName_ = QStringLiteral("a11y-") + QUuid::createUuid().toString(QUuid::Id128);
    connection_ = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(), connectionName_);
    if (!connection_.isConnected()) {
        error_ = QStringLiteral("the accessibility bus takes no connection: ") + connection_.lastError().message();
        return;
    }
    // Programs send events only while someone listens: tell the registry before they start.
    call(kRegistry, QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
         QStringLiteral("RegisterEvent"), {QStringLiteral("object:state-changed:showing")});
    // The empty service and path take StateChanged signals from every sender; announcements_ is a
    // member, so it lives exactly as long as this connection.
    connection_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                        QStringLiteral("StateChanged"), &announcements_, SLOT(stateChanged(QDBusMessage)));
}

void ShownObjects::stateChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // Only a change to "showing" whose detail is 1 (became shown) is kept; the same object can be
    // appended more than once.
    if (arguments.size() >= 2 && arguments.at(0).toString() == QLatin1String("showing") && arguments.at(1).toInt() == 1)
        shown.append({message.service(), message.path()});
}

std::optional<AccessibilityBus::Node> AccessibilityBus::announced(const std::function<bool(const Node&)>& match,
                                                                  int timeoutMs)
{
    std::optional<Node> found;
    (void)QTest::qWaitFor(
        [&] {
            // Newest first, so the latest matching announcement wins; each object is read again at
            // depth 0, which fills its name and role even if it no longer shows.
            for (auto it = announcements_.shown.crbegin(); it != announcements_.shown.crend(); ++it) {
                const Node node = read(it->first, it->second, 0);
                if (match(node)) {
                    found = node;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Empty when the session bus gave no address, so no connection was made.
AccessibilityBus::~AccessibilityBus()
{
    if (!connectionName_.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusMessage AccessibilityBus::call(const QString& service, const QString& path, const QString& interface,
                                    const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Blocks until the reply arrives; when it does not come in kCallMs the caller gets an error
    // message and treats it like any other failure.
    return connection_.call(message, QDBus::Block, kCallMs);
}

QVariant AccessibilityBus::property(const QString& service, const QString& path, const QString& name,
                                    const char* interface)
{
    // Properties.Get takes the interface name and the property name and wraps its answer in a
    // QDBusVariant, which is unwrapped below.
    const QDBusMessage reply = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {QString::fromLatin1(interface), name});
    // A failed read gives an invalid QVariant, so names read as empty and slider values as 0.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

quint64 AccessibilityBus::states(const QString& service, const QString& path)
{
    quint64 states = 0;
    // GetState returns an array of 32-bit words: word 0 holds state bits 0 to 31, word 1 bits 32
    // to 63. For example, showing (25) is 1 << 25 in word 0. A failed call leaves 0, so an object
    // that is gone has no states at all.
    const QDBusMessage reply = call(service, path, kAccessible, QStringLiteral("GetState"));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
        QList<uint> words;
        argument >> words;
        for (int i = 0; i < words.size() && i < 2; ++i)
            states |= quint64(words.at(i)) << (32 * i);
    }
    return states;
}

bool AccessibilityBus::showsNow(const Node& node)
{
    return states(node.service, node.path) & (quint64(1) << State::showing);
}

AccessibilityBus::Node AccessibilityBus::read(const QString& service, const QString& path, int depth)
{
    Node node;
    node.service = service;
    node.path = path;
    node.depth = depth;
    node.states = states(service, path);
    // What does not show is left out of every walk: its state is all that is asked.
    if (depth > 0 && !node.has(showing))
        return node;
    // Name, role and extents are asked for only for the root of a read (depth 0) or for an object
    // that shows.
    node.name = property(service, path, QStringLiteral("Name")).toString();
    QDBusMessage reply = call(service, path, kAccessible, QStringLiteral("GetRole"));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        node.role = reply.arguments().constFirst().toUInt();
    // The argument 0 selects the coordinate type; Node::extents keeps the answer as screen
    // coordinates.
    reply = call(service, path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                 {QVariant::fromValue(uint(0))});
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
        int x = 0, y = 0, width = 0, height = 0;
        argument.beginStructure();
        argument >> x >> y >> width >> height;
        argument.endStructure();
        // An object that gives no extents keeps a null QRect, which inSight treats as having no
        // place on screen.
        node.extents = QRect(x, y, width, height);
    }
    return node;
}

AccessibilityBus::Node AccessibilityBus::refreshed(const Node& node)
{
    // Keeps the depth, so read() applies the same showing rule as when the node was first read.
    return read(node.service, node.path, node.depth);
}

QList<AccessibilityBus::Node> AccessibilityBus::children(const Node& node)
{
    QList<Node> result;
    const QDBusMessage reply = call(node.service, node.path, kAccessible, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return result;
    for (const auto& [service, path] : references(reply.arguments().constFirst())) {
        // Each child is read one level deeper, so one that does not show comes back with only its
        // states.
        result.append(read(service, path, node.depth + 1));
        // Lets inSight climb from this child to the object it was reached from.
        result.last().parent = node.path;
    }
    return result;
}

std::optional<AccessibilityBus::Node> AccessibilityBus::application(const QString& name, int timeoutMs)
{
    std::optional<Node> found;
    (void)QTest::qWaitFor(
        [&] {
            // The registry is asked again on every poll, because the program may register only
            // after the wait has begun.
            const QDBusMessage reply = call(kRegistry, kRoot, kAccessible, QStringLiteral("GetChildren"));
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return false;
            for (const auto& [service, path] : references(reply.arguments().constFirst())) {
                const Node app = read(service, path, 0);
                // A later application with the same name overwrites an earlier one.
                if (app.name == name)
                    found = app;
            }
            return found.has_value();
        },
        timeoutMs);
    return found;
}

QList<AccessibilityBus::Node> AccessibilityBus::walk(const Node& root)
{
    // The root is always included, whether it shows or not.
    QList<Node> result{root};
    // Depth first, children in their order.
    for (qsizetype i = 0; i < result.size(); ++i) {
        QList<Node> below;
        for (const Node& child : children(result.at(i)))
            if (child.has(showing))
                below.append(child);
        // Room is made first and then filled, keeping the children in the order the bus gave them.
        result.insert(i + 1, below.size(), Node());
        for (qsizetype k = 0; k < below.size(); ++k)
            result[i + 1 + k] = below.at(k);
    }
    return result;
}

std::optional<AccessibilityBus::Node>
AccessibilityBus::find(const Node& root, const std::function<bool(const Node&)>& match, int timeoutMs)
{
    std::optional<Node> found;
    (void)QTest::qWaitFor(
        [&] {
            // Each poll walks the tree anew, so objects that appear or start showing during the
            // wait are found.
            for (const Node& node : walk(root))
                if (match(node)) {
                    found = node;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

std::optional<AccessibilityBus::Node> AccessibilityBus::find(const Node& root, uint role, const QString& name,
                                                             int timeoutMs)
{
    // Role and name must both match exactly.
    return find(
        root, [&](const Node& node) { return node.role == role && node.name == name; }, timeoutMs);
}

QString AccessibilityBus::readText(const Node& node)
{
    const QDBusMessage reply =
        call(node.service, node.path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().constFirst().toString()
               : QString();
}

QRect AccessibilityBus::inSight(const QList<Node>& walked, const Node& node)
{
    QRect sight = node.extents;
    QString parent = node.parent;
    // The walk's root has no parent, so climbing stops there at the latest.
    while (!parent.isEmpty()) {
        // Parents are looked up by path alone, among the nodes in `walked`.
        const auto above =
            std::find_if(walked.cbegin(), walked.cend(), [&](const Node& n) { return n.path == parent; });
        // A combo box's children are its list, a pop-up of its own drawn beyond the box.
        if (above == walked.cend() || above->role == comboBox)
            break;
        // The application itself has no place on screen.
        if (!above->extents.isEmpty())
            sight &= above->extents;
        // Each step clips by one more ancestor, narrowing the rectangle to what every container
        // above leaves visible.
        parent = above->parent;
    }
    return sight;
}

QString AccessibilityBus::roleName(const Node& node)
{
    const QDBusMessage reply = call(node.service, node.path, kAccessible, QStringLiteral("GetRoleName"));
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().constFirst().toString()
               : QString();
}

QString AccessibilityBus::describe(const Node& root)
{
    QString out;
    // Each line is indented two spaces per depth; selected and checked objects are both marked
    // "(selected)".
    for (const Node& node : walk(root))
        out += QStringLiteral("%1%2 \"%3\" [%4,%5 %6x%7]%8\n")
                   .arg(QString(node.depth * 2, QLatin1Char(' ')), roleName(node), node.name)
                   .arg(node.extents.x())
                   .arg(node.extents.y())
                   .arg(node.extents.width())
                   .arg(node.extents.height())
                   .arg(node.has(selected) || node.has(checked) ? QStringLiteral(" (selected)") : QString());
    return out;
}
