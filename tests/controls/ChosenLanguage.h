#pragma once

#include "store/VelkLanguage.h"
#include "support/FakeServices.h"
#include "support/TempFolder.h"

// Chooses a language whose "Localizable" table holds only the given entries, for the
// life of the object; then VelkLanguage reads the system's again.
class ChosenLanguage {
public:
    ChosenLanguage(const QString& code, const QByteArray& table)
    {
        bundle_.write(code + QStringLiteral(".lproj/Localizable.strings"), table);
        VelkLanguage::setEnvironment(fakes_.defaults, fakes_.locale, bundle_.path());
        choose(code);
    }
    ~ChosenLanguage() { VelkLanguage::resetEnvironment(); }
    ChosenLanguage(const ChosenLanguage&) = delete;
    ChosenLanguage& operator=(const ChosenLanguage&) = delete;

    void choose(const QString& code) { fakes_.defaults->setString(VelkLanguage::defaultsKey, code); }

private:
    FakeServices fakes_;
    TempFolder bundle_;
};
