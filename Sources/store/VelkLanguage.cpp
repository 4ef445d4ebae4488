#include "VelkLanguage.h"

// Placeholder until the language tables land.
const QString VelkLanguage::defaultsKey = QStringLiteral("velk.language");

const QStringList& VelkLanguage::codes()
{
    static const QStringList all{"en", "da", "es", "fr", "pt", "zh-Hans", "hi", "bn", "ar", "ur", "id"};
    return all;
}
const QHash<QString, QString>& VelkLanguage::displayNames()
{
    static const QHash<QString, QString> names;
    return names;
}
QString VelkLanguage::resolvedCode(const QString&) { return QStringLiteral("en"); }
QString VelkLanguage::currentCode() { return QStringLiteral("en"); }
QLocale VelkLanguage::currentLocale() { return QLocale(currentCode()); }
bool VelkLanguage::isRightToLeft() { return false; }
QString VelkLanguage::text(const QString& english) { return english; }
void VelkLanguage::setEnvironment(std::shared_ptr<platform::UserDefaults>, std::shared_ptr<platform::SystemLocale>, QString) {}
void VelkLanguage::resetEnvironment() {}
