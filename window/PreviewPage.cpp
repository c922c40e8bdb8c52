#include "PreviewPage.h"

#include "PopupLinkCatcher.h"

PreviewPage::PreviewPage(QObject* parent)
    : QWebEnginePage(parent)
{
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool)
{
    if (type == NavigationTypeLinkClicked) {
        emit externalLinkRequested(url);
        return false;
    }
    return true;
}

QWebEnginePage* PreviewPage::createWindow(WebWindowType)
{
    auto* catcher = new PopupLinkCatcher(profile(), this);
    connect(catcher, &PopupLinkCatcher::linkCaught, this, &PreviewPage::externalLinkRequested);
    return catcher;
}
