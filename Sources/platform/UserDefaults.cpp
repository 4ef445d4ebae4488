/*
 * Implements the typed reads that every settings store shares, each calling value() and coercing
 * the variant by its kind. Also keeps the hand-over registry that flushes drain: a shared list
 * with its own mutex, a handle whose deleter removes its entry, and runHandOvers calling each
 * entry.
 */
#include "platform/UserDefaults.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Merges several lambdas into one visitor for std::visit, with one call operator per stored kind.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Aggregate deduction needs no guide in C++20, but clang before 17 has not implemented it.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Surrounding spaces are ignored and unparsable text gives nothing, e.g. " 2.5 " reads as 2.5 and
// "abc" as nothing.
std::optional<double> numberFromText(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

std::shared_ptr<void> UserDefaults::handOverBeforeFlush(std::function<void()> handOver)
{
    // Shared so the handle's deleter finds this very entry by pointer, even when two registered
    // functions behave alike.
    auto entry = std::make_shared<std::function<void()>>(std::move(handOver));
    {
        std::lock_guard lock(handOvers_->mutex);
        handOvers_->list.push_back(entry);
    }
    // The handle may outlive this store: it holds the list, not the store.
    return std::shared_ptr<void>(nullptr, [list = handOvers_, entry](void*) {
        std::lock_guard lock(list->mutex);
        std::erase(list->list, entry);
    });
}

void UserDefaults::runHandOvers()
{
    // The mutex stays held across all calls, so a hand-over must not register or drop a handle on
    // this store, or it would lock the same mutex again on its own thread.
    std::lock_guard lock(handOvers_->mutex);
    for (const auto& handOver : handOvers_->list)
        (*handOver)();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    // Only stored bytes count; a text is not converted.
    const auto v = value(key);
    if (v && std::holds_alternative<QByteArray>(*v))
        return std::get<QByteArray>(*v);
    return std::nullopt;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    // Example: true gives "1", 42 gives "42", 0.1 gives "0.1" rather than a long digit string, and
    // bytes give nothing.
    return std::visit(
        Overloaded{
            [](bool b) -> std::optional<QString> { return QString(b ? "1" : "0"); },
            [](qint64 i) -> std::optional<QString> { return QString::number(i); },
            [](double d) -> std::optional<QString> { return QString::number(d, 'g', QLocale::FloatingPointShortest); },
            [](const QString& s) -> std::optional<QString> { return s; },
            [](const QByteArray&) -> std::optional<QString> { return std::nullopt; },
        },
        *v);
}

bool UserDefaults::boolean(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return false;
    return std::visit(Overloaded{
                          [](bool b) { return b; },
                          [](qint64 i) { return i != 0; },
                          [](double d) { return d != 0.0; },
                          [](const QString& s) {
                              // Matching is case-insensitive after trimming, so " yes " is true,
                              // while "0.0" parses as zero and is false.
                              const QString t = s.trimmed();
                              if (t.compare("YES", Qt::CaseInsensitive) == 0 ||
                                  t.compare("true", Qt::CaseInsensitive) == 0)
                                  return true;
                              const auto n = numberFromText(t);
                              return n && *n != 0.0;
                          },
                          [](const QByteArray&) { return false; },
                      },
                      *v);
}

qint64 UserDefaults::integer(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return 0;
    // Saturates instead of overflowing: NaN and infinities give 0, values at or past the qint64
    // range give its bound, and others truncate toward zero, e.g. -2.7 gives -2.
    const auto clampToInteger = [](double d) -> qint64 {
        if (!std::isfinite(d))
            return 0;
        if (d >= double(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        if (d <= double(std::numeric_limits<qint64>::min()))
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    };
    return std::visit(Overloaded{
                          [](bool b) -> qint64 { return b ? 1 : 0; },
                          [](qint64 i) { return i; },
                          [&](double d) { return clampToInteger(d); },
                          [&](const QString& s) {
                              // Texts take the same parse and clamp, so "3.9" reads as 3 and
                              // "1e30" as the qint64 maximum.
                              const auto n = numberFromText(s);
                              return n ? clampToInteger(*n) : qint64(0);
                          },
                          [](const QByteArray&) -> qint64 { return 0; },
                      },
                      *v);
}

std::optional<bool> UserDefaults::objectAsBool(const QString& key) const
{
    const auto v = value(key);
    // A stored integer 1 is not a boolean here, unlike in boolean().
    if (v && std::holds_alternative<bool>(*v))
        return std::get<bool>(*v);
    return std::nullopt;
}

std::optional<qint64> UserDefaults::objectAsInteger(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    if (std::holds_alternative<qint64>(*v))
        return std::get<qint64>(*v);
    // Example: a stored 3.0 gives 3, while 3.5, NaN or a magnitude of 9e15 or more give nothing.
    if (std::holds_alternative<double>(*v)) {
        const double d = std::get<double>(*v);
        // Only a whole number that an integer can hold exactly counts.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
    }
    return std::nullopt;
}

} // namespace platform
