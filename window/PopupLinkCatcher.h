#pragma once

#include <QUrl>
#include <QWebEnginePage>

namespace corvasel {

// The page handed to a preview that asks for a new window: it never shows,
// reports the address the new window was to open, and removes itself.
class PopupLinkCatcher : public QWebEnginePage {
    Q_OBJECT

public:
    explicit PopupLinkCatcher(QWebEngineProfile* profile, QObject* parent = nullptr);

signals:
    void linkCaught(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void catchLink(const QUrl& url);

    bool m_caught = false;
};

} // namespace corvasel
