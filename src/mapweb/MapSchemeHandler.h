// Serves our map scheme's addresses to the web engine: each host name maps
// to a folder (of the Qt resources or of the file system), and a request
// gets the file of that folder that its path names, never one outside it.
// HTML files may carry placeholders ("%NAME%") that the handler fills with
// texts given by the owner, escaped for an HTML attribute. Only GET is
// answered. Owned by the map window, which installs it on its own web
// profile and outlives it; requests arrive on the UI thread.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

class MapSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit MapSchemeHandler(QObject* parent = nullptr);

    // Serves host from folder (":/map" for resources, or a directory).
    void ServeHost(const QString& host, const QString& folder);
    // Sets the text of a placeholder in the HTML of every host.
    void SetPlaceholder(const QString& name, const QString& text);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The bytes and content type served for a host and path; false when
    // there is no such file.
    bool Lookup(const QString& host, const QString& path, QByteArray* bytes, QByteArray* contentType) const;

private:
    QHash<QString, QString> m_hosts;
    QHash<QString, QString> m_placeholders;
};
