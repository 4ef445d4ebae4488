/*
 * Builds a card that asks for calendar access. The constructor stacks a symbol, a title, a message
 * and a filled capsule button in a column between two stretches, and passes the button's click on
 * as accessRequested. present sets the three texts, changing a label only when its text differs,
 * and hides the message when it is empty.
 */
#include "tabs/VelkCalendarAccessCard.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "tabs/VelkCalendarControls.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

VelkCalendarAccessCard::VelkCalendarAccessCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("permissionView"));
    auto* symbol = new VelkCalendarLine(25, QFont::Light, &VelkPalette::paleGoldInk, this);
    symbol->setSymbol(QStringLiteral("calendar.badge.clock"));
    title_ = velkLabel(VelkFont::system(13, QFont::DemiBold), &VelkPalette::ivory, this);
    title_->setObjectName(QStringLiteral("accessTitle"));
    message_ = velkLabel(VelkFont::system(11, QFont::Normal), &VelkPalette::muted, this);
    message_->setObjectName(QStringLiteral("accessMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    button_ = new VelkCalendarButton(VelkCalendarButton::Ground::filledCapsule, 11, QFont::DemiBold, &VelkPalette::base,
                                     this);
    button_->setObjectName(QStringLiteral("accessButton"));
    button_->setPadding(15, 9);
    // The card is connected signal to signal and holds no access logic; what a click does is up to
    // whoever listens to accessRequested.
    connect(button_, &QAbstractButton::clicked, this, &VelkCalendarAccessCard::accessRequested);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The stretches above and below keep the group centred vertically in whatever height the card
    // is given.
    column->addStretch();
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    column->addWidget(message_);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addStretch();
}

void VelkCalendarAccessCard::present(const QString& title, const QString& message, const QString& buttonText)
{
    if (title_->text() != title)
        title_->setText(title);
    if (message_->text() != message)
        message_->setText(message);
    // An empty message hides its label, and the layout leaves out hidden widgets, so no gap
    // remains for it.
    message_->setVisible(!message.isEmpty());
    button_->setLabel(buttonText);
}
