#pragma once

#include <QAbstractButton>
#include <QPixmap>

class VelkLiquidCardModifier;

// A symbol on a small card, 34 × 32: pale gold on a selected card while active, ivory at
// 80 % on a plain card otherwise. The help text, looked up in the chosen language, is
// its tooltip and, since it shows no words, its accessible name. Like the system's
// plain buttons it takes no focus on a click, so a text field being typed in keeps it.
class VelkIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VelkIconButton(const QString& symbol, bool active = false, const QString& help = QString(),
                            QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    bool active() const { return active_; }
    void setActive(bool active);
    QString help() const { return help_; }
    void setHelp(const QString& help);

    static QColor symbolColor(bool active);
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void prepareSymbol();

    QString symbol_;
    bool active_;
    QString help_;
    VelkLiquidCardModifier* surface_;
    QPixmap pixmap_;
};
