#include "shell/VelkTabViews.h"

#include "controls/VelkFont.h"
#include "controls/VelkPalette.h"
#include "store/VelkLanguage.h"
#include "store/VelkStore.h"
#include "tabs/VelkDownloadsView.h"
#include "tabs/VelkFocusView.h"
#include "tabs/VelkMirrorView.h"
#include "tabs/VelkPlainControls.h"
#include "tabs/VelkSettingsView.h"
#include "tabs/VelkTasksView.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands in for a tab whose view is not built yet: its title, centred.
class TabPlaceholder : public QWidget {
public:
    TabPlaceholder(VelkTab tab, QWidget* parent) : QWidget(parent), tab_(tab)
    {
        label_ = velkLabel(VelkFont::system(19, QFont::DemiBold), &VelkPalette::muted, this);
        label_->setObjectName(QStringLiteral("placeholderTitle"));
        label_->setAlignment(Qt::AlignCenter);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(label_);
        retranslate();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LanguageChange)
            retranslate();
    }

private:
    void retranslate() { label_->setText(VelkLanguage::text(tab_.rawValue())); }

    VelkTab tab_;
    QLabel* label_;
};

} // namespace

QWidget* makeTabView(VelkTab tab, VelkStore& store, MediaService& media, QWidget* parent)
{
    (void)media; // the Music tab's, once it is here
    QWidget* view = nullptr;
    switch (tab) {
    case VelkTab::tasks: view = new VelkTasksView(store, parent); break;
    case VelkTab::focus: view = new VelkFocusView(store, parent); break;
    case VelkTab::downloads: view = new VelkDownloadsView(store, parent); break;
    case VelkTab::mirror: view = new VelkMirrorView(parent); break;
    case VelkTab::settings: view = new VelkSettingsView(store, parent); break;
    case VelkTab::media:
    case VelkTab::shelf:
    case VelkTab::clipboard:
    case VelkTab::notes:
    case VelkTab::calendar: view = new TabPlaceholder(tab, parent); break;
    }
    view->setProperty("tab", tab.rawValue());
    return view;
}
