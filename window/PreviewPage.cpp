/*
 * Turns local paths into file URLs and keeps the preview on its page: a clicked link is refused
 * and signalled, and a new window's first address goes out through the same signal.
 */
#include "PreviewPage.h"

#include "PopupLinkCatcher.h"

#include <QByteArray>

#include <filesystem>

namespace corvasel {

namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

} // namespace

PreviewPage::PreviewPage(QObject* parent)
    : QWebEnginePage(parent)
{
}

QUrl PreviewPage::LocalFileUrl(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::string absolute = fs::absolute(path, error).lexically_normal().native();
    // If /a/link points to /b/c, then /a/link/../x shortens to /a/x, while the system opens /b/x.
    // A missing file also gets here, but canonical() fails for it and the shortened path stays.
    if (!SameFile(absolute, path)) {
        const fs::path real = fs::canonical(path, error);
        if (!error)
            absolute = real.native();
    }
    const QByteArray bytes(absolute.data(), static_cast<qsizetype>(absolute.size()));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool)
{
    // Other kinds must pass, or load() could not show the page.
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

} // namespace corvasel
