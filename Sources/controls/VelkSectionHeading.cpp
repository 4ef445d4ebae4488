/*
 * Holds the untranslated title and subtitle keys and shows them in two plain-text labels stacked
 * in a margin-free column. The texts are looked up through VelkLanguage when the widget is built,
 * when setTexts changes them and on every language change. Colours go into each label's palette
 * and are set again whenever VelkPalette::changedBy recognises an event. The constructor creates
 * both labels before it calls retranslate and recolour, because both methods use the labels.
 */
#include "controls/VelkSectionHeading.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "store/VelkLanguage.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

VelkSectionHeading::VelkSectionHeading(const QString& title, const QString& subtitle, QWidget* parent)
    : VelkSectionHeading(Size::tab, title, subtitle, parent)
{
}

VelkSectionHeading::VelkSectionHeading(Size size, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), title_(title), subtitle_(subtitle)
{
    const bool tab = size == Size::tab;
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("title"));
    titleLabel_->setFont(tab ? VelkFont::system(19, QFont::DemiBold) : VelkFont::system(12, QFont::Medium));
    // Plain text means a translation containing markup characters is shown exactly as written.
    titleLabel_->setTextFormat(Qt::PlainText);

    subtitleLabel_ = new QLabel(this);
    subtitleLabel_->setObjectName(tab ? QStringLiteral("subtitle") : QStringLiteral("detail"));
    subtitleLabel_->setFont(VelkFont::system(tab ? 11 : 10));
    subtitleLabel_->setTextFormat(Qt::PlainText);
    // A long translation of a row's detail wraps instead of pushing the row's control out
    // of the card.
    subtitleLabel_->setWordWrap(!tab);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tab ? 4 : 2);
    column->addWidget(titleLabel_);
    column->addWidget(subtitleLabel_);

    retranslate();
    recolour();
}

void VelkSectionHeading::setTexts(const QString& title, const QString& subtitle)
{
    // When neither key has changed, the lookup is skipped and the labels are left untouched.
    if (title == title_ && subtitle == subtitle_)
        return;
    title_ = title;
    subtitle_ = subtitle;
    retranslate();
}

void VelkSectionHeading::retranslate()
{
    titleLabel_->setText(VelkLanguage::text(title_));
    subtitleLabel_->setText(VelkLanguage::text(subtitle_));
}

void VelkSectionHeading::recolour()
{
    QPalette titlePalette = titleLabel_->palette();
    titlePalette.setColor(QPalette::WindowText, VelkPalette::ivory());
    titleLabel_->setPalette(titlePalette);
    QPalette subtitlePalette = subtitleLabel_->palette();
    subtitlePalette.setColor(QPalette::WindowText, VelkPalette::muted());
    subtitleLabel_->setPalette(subtitlePalette);
}

void VelkSectionHeading::changeEvent(QEvent* event)
{
    // The base class handles the event first; only language and appearance changes are acted on
    // here.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (VelkPalette::changedBy(event))
        recolour();
}
