#include "PopupLinkCatcher.h"

namespace corvasel {

PopupLinkCatcher::PopupLinkCatcher(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    // Some ways of opening a window only show up as the new page's address.
    connect(this, &QWebEnginePage::urlChanged, this, &PopupLinkCatcher::catchLink);
}

bool PopupLinkCatcher::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    catchLink(url);
    return false;
}

void PopupLinkCatcher::catchLink(const QUrl& url)
{
    if (m_caught || url.isEmpty() || url == QUrl(QStringLiteral("about:blank")))
        return;
    m_caught = true;
    emit linkCaught(url);
    deleteLater();
}

} // namespace corvasel
