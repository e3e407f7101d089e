#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "Browser/BrowserState.hpp"
#include "Browser/WebController.hpp"

namespace orvik {

// What the browser page shows and does: the toolbar's states, the banner's one sentence and the start
// card, all from the browser's one controller (made by the first page that follows the state) and the
// Library's saving. The page keeps no page state of its own, so leaving the browser and coming back shows
// the same page. Main thread only.
class BrowserPageView : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT

  Q_PROPERTY(orvik::BrowserState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(orvik::WebController* controller READ controller NOTIFY modelChanged)
  // Whether the app shows dark, for the engine when the page is made first.
  Q_PROPERTY(bool themeDark READ themeDark WRITE setThemeDark NOTIFY themeDarkChanged)
  Q_PROPERTY(bool hasAddress READ hasAddress NOTIFY pageChanged)
  // Reload while a page shows, stop while one loads.
  Q_PROPERTY(bool canReload READ canReload NOTIFY pageChanged)
  // The page's address is https (the lock, else the magnifying glass).
  Q_PROPERTY(bool secure READ secure NOTIFY pageChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY pageChanged)
  // The start card: no page and nothing loading.
  Q_PROPERTY(bool startShown READ startShown NOTIFY pageChanged)
  Q_PROPERTY(QString addressHelp READ addressHelp NOTIFY pageChanged)
  // The controller's sentence, else the Library save's; "" for none.
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY placeholderChanged)

 public:
  explicit BrowserPageView(QObject* parent = nullptr);

  BrowserState* model() const { return model_.get(); }
  void setModel(BrowserState* model);
  WebController* controller() const { return controller_; }
  bool themeDark() const noexcept { return themeDark_; }
  void setThemeDark(bool dark);
  // Made in QML, the page follows its state once every property is set.
  void classBegin() override { building_ = true; }
  void componentComplete() override;
  bool hasAddress() const;
  bool canReload() const;
  bool secure() const;
  bool canSave() const;
  bool startShown() const;
  QString addressHelp() const;
  QString notice() const;
  QString placeholder() const;

  // Stops a page that loads, reloads one that shows.
  Q_INVOKABLE void reloadOrStop();
  // Clears the controller's sentence, then the Library's, so a hidden second one does not show next.
  Q_INVOKABLE void closeNotice();
  // Puts the page's address, without tracking parts, on the clipboard.
  Q_INVOKABLE void copyCleanLink();
  // Opens the page's address, without tracking parts, in the user's default browser.
  Q_INVOKABLE void openOutside();
  Q_INVOKABLE void save();

 signals:
  void modelChanged();
  void pageChanged();
  void noticeChanged();
  void placeholderChanged();
  void themeDarkChanged();
  // The page's address became `address` (never for a page that closes): the field shows it unless the
  // user is typing there.
  void addressShown(const QString& address);

 private:
  void controllerReported();
  void follow();

  StateLink<BrowserState> model_;
  // Gone with the state that made it.
  QPointer<WebController> controller_;
  QUrl shownUrl_;
  bool themeDark_ = false;
  bool building_ = false;
};

}  // namespace orvik
