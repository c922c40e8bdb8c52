#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The preview's page. The written page opens its files in new windows; the
// preview hands every followed link to the desktop instead and stays on the
// page it shows.
class PreviewPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit PreviewPage(QObject* parent = nullptr);

signals:
    void externalLinkRequested(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};
