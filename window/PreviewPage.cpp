#include "PreviewPage.h"

#include "PopupLinkCatcher.h"

#include <QByteArray>

#include <filesystem>
#include <sys/stat.h>

namespace {

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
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
