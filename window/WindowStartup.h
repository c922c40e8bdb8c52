#pragma once

class QCoreApplication;
class QString;

namespace corvasel {

// What the window program sets up around its application object.

// Before the application exists: Chromium's sandbox refuses root, so the
// preview runs without it then, and only then.
void AllowPreviewAsRoot();

// Before the application exists: Qt's and WebEngine's informational messages
// (WebEngine's GL report at every start) stay off; a user's own
// QT_LOGGING_RULES still turns them on.
void QuietInformationalLogging();

// A display Qt can open: DISPLAY, WAYLAND_DISPLAY, or a platform chosen in
// QT_QPA_PLATFORM. Without one, Qt would abort.
bool HasDisplay();

// Qt's own texts (message box buttons, "Show Details...", the text boxes'
// context menus) in Traditional Chinese, like the rest of the window,
// whatever the locale: Qt's qtbase_zh_TW from Qt's translations folder.
// False when that file is missing; Qt's texts then stay English.
bool InstallQtTranslations(QCoreApplication& application);

// The translations file InstallQtTranslations loads.
QString QtTranslationsFile();

} // namespace corvasel
