#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <filesystem>

namespace orvik {

// The folder that the app's own save dialog or folder chooser shows, and what the dialog does there:
// going up, into a folder and home, making a folder, and the file a typed name saves to. The listing
// itself is the dialog's folder model. Main thread; what it reads and makes is the local file system.
class ChooserFolder : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // The folder shown, as a file URL. Setting one that is gone shows its nearest folder that exists.
  Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
  // The folder's path as the user reads it.
  Q_PROPERTY(QString path READ path NOTIFY folderChanged)
  // The folder's own name ("/" for the root).
  Q_PROPERTY(QString name READ name NOTIFY folderChanged)
  Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
  // Why the last folder could not be made; empty otherwise.
  Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

 public:
  explicit ChooserFolder(QObject* parent = nullptr);

  QUrl folder() const;
  void setFolder(const QUrl& folder);
  QString path() const;
  QString name() const;
  bool canGoUp() const;
  QString problem() const { return problem_; }

  Q_INVOKABLE void up();
  Q_INVOKABLE void enter(const QString& name);
  Q_INVOKABLE void goHome();
  // Makes the folder `typed` here and goes into it; false, with `problem` set, when the name is not one
  // or the folder cannot be made.
  Q_INVOKABLE bool makeFolder(const QString& typed);
  // The file that saving under `typed` writes here, with `extension` (".pdf") added when it is missing;
  // an empty URL for a name that is not one.
  Q_INVOKABLE QUrl savedFile(const QString& typed, const QString& extension) const;
  Q_INVOKABLE bool exists(const QUrl& file) const;
  // "“<name>” already exists. Do you want to replace it?"
  Q_INVOKABLE QString replaceQuestion(const QUrl& file) const;

  Q_SIGNAL void folderChanged();
  Q_SIGNAL void problemChanged();

 private:
  void show(std::filesystem::path folder);
  void setProblem(const QString& problem);

  std::filesystem::path folder_;
  QString problem_;
};

}  // namespace orvik
