#include "controls/VelkSectionHeading.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "store/VelkLanguage.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

VelkSectionHeading::VelkSectionHeading(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), title_(title), subtitle_(subtitle)
{
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("title"));
    titleLabel_->setFont(VelkFont::system(19, QFont::DemiBold));
    titleLabel_->setTextFormat(Qt::PlainText);

    subtitleLabel_ = new QLabel(this);
    subtitleLabel_->setObjectName(QStringLiteral("subtitle"));
    subtitleLabel_->setFont(VelkFont::system(11));
    subtitleLabel_->setTextFormat(Qt::PlainText);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(titleLabel_);
    column->addWidget(subtitleLabel_);

    retranslate();
    recolour();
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
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (VelkPalette::changedBy(event))
        recolour();
}
