#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class RefreshCoalescer;
class VelkSectionHeading;
class VelkStore;
class VelkSwitch;

// The Settings tab: every setting of the application on one scrolling card. Each
// control writes one store property or calls one store operation, and shows the
// store's current value; the view keeps no settings of its own. Controls are named
// after what they are bound to: "appearance", "languageSelection", "openOnHover",
// "showNotchActivity", "useSystemDoNotDisturb", "openSystemFocusSetup",
// "clipboardEnabled", "startAtLogin", "checkForUpdates", "nativeNotchSize",
// "compactWidth" (with "compactWidthText"), "secondsSinceHover" (with
// "secondsSinceHoverText"); each sits in a row named the same with "Row" appended.
class VelkSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit VelkSettingsView(VelkStore& store, QWidget* parent = nullptr);

    // The picker options: the stored values, in order. Their titles are looked up in
    // the chosen language, except the languages' own names.
    static QStringList appearanceOptions();
    static QStringList languageOptions();
    // A language option's title: "Automatic" translated, else the language's own name,
    // else the code itself.
    static QString languageTitle(const QString& option);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCard();
    QSlider* makeSlider(const QString& name, int first, int last);
    QLabel* makeNumberText(const QString& name, QFont::Weight weight);
    void refresh();
    void retranslate();
    void recolour();
    void alignSliderTexts();

    VelkStore& store_;
    RefreshCoalescer* refresh_;
    QString renderedLanguage_;

    QScrollArea* scroll_ = nullptr;
    QComboBox* appearance_ = nullptr;
    QComboBox* language_ = nullptr;
    QList<VelkSwitch*> switches_;
    QPushButton* shortcutsButton_ = nullptr;
    VelkSectionHeading* updatesLabel_ = nullptr;
    QPushButton* updatesButton_ = nullptr;
    QWidget* notchRow_ = nullptr;
    QLabel* notchText_ = nullptr;
    QWidget* compactRow_ = nullptr;
    QSlider* compactSlider_ = nullptr;
    QLabel* compactText_ = nullptr;
    QSlider* delaySlider_ = nullptr;
    QLabel* delayText_ = nullptr;
};
