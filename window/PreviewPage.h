#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <string>

namespace corvasel {

// The preview's page. The written page opens its files in new windows; the
// preview hands every followed link to the desktop instead and stays on the
// page it shows.
class PreviewPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit PreviewPage(QObject* parent = nullptr);

    // The file URL of a local file, from the bytes of its path (relative to
    // the working folder, or absolute), percent-encoded so that a name that
    // is not UTF-8 still reaches its file. The path is the one written,
    // with "." and ".." resolved as a browser does, so that the page's
    // relative links start where they were made for; unless that path
    // leads elsewhere (a ".." after a symbolic link), then the real one.
    static QUrl LocalFileUrl(const std::string& path);

signals:
    void externalLinkRequested(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

} // namespace corvasel
