/*
 * Keeps one current folder as a local path and converts it to and from the URLs and strings that
 * QML uses. Going up, entering, going home and setting a folder all pass through show(), which
 * tidies the path, falls back to an existing parent and signals a change. Typed names are first
 * checked by FileChoice.
 */
#include "Controls/ChooserFolder.hpp"

#include <QDir>
#include <QFile>

#include <system_error>

#include "Navigation/FileChoice.hpp"

namespace orvik {

namespace fs = std::filesystem;
using namespace sundrelane;

namespace {

// Goes through Qt's file name encoding, which textOf reverses, so a name keeps its bytes both
// ways.
fs::path pathOf(const QUrl& url) { return QFile::encodeName(url.toLocalFile()).toStdString(); }
QString textOf(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }
QUrl urlOf(const fs::path& path) { return QUrl::fromLocalFile(textOf(path)); }

}  // namespace

ChooserFolder::ChooserFolder(QObject* parent) : QObject(parent), folder_(pathOf(QUrl::fromLocalFile(QDir::homePath()))) {}

QUrl ChooserFolder::folder() const { return urlOf(folder_); }

void ChooserFolder::setFolder(const QUrl& folder) {
  if (folder.isLocalFile()) show(pathOf(folder));
}

void ChooserFolder::show(fs::path folder) {
  folder = folder.lexically_normal();
  // "/home/ana/docs/" stays slash-ended after normalising; its parent is "/home/ana/docs". With
  // the slash left on, filename() would be empty and the comparison below would see a different
  // folder.
  if (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
  // The error overload makes an unreadable folder count as missing instead of throwing; the climb
  // ends at the root.
  std::error_code error;
  while (folder.has_relative_path() && !fs::is_directory(folder, error)) folder = folder.parent_path();
  // Before the early return, so that staying in the same folder clears an old problem too.
  setProblem({});
  if (folder == folder_) return;
  folder_ = std::move(folder);
  emit folderChanged();
}

QString ChooserFolder::path() const { return QDir::toNativeSeparators(textOf(folder_)); }

QString ChooserFolder::name() const { return folder_.has_relative_path() ? textOf(folder_.filename()) : path(); }

bool ChooserFolder::canGoUp() const { return folder_.has_relative_path(); }

void ChooserFolder::up() {
  if (canGoUp()) show(folder_.parent_path());
}

void ChooserFolder::enter(const QString& name) {
  if (const auto folder = FileChoice::folderName(name.toStdString())) show(folder_ / *folder);
}

void ChooserFolder::goHome() { show(pathOf(QUrl::fromLocalFile(QDir::homePath()))); }

bool ChooserFolder::makeFolder(const QString& typed) {
  const auto name = FileChoice::folderName(typed.toStdString());
  if (!name) return false;
  std::error_code error;
  // create_directory also returns false for a folder already there, which is then simply entered.
  if (!fs::create_directory(folder_ / *name, error) && !fs::is_directory(folder_ / *name)) {
    setProblem(QString::fromStdString(FileChoice::folderNotMade(*name, error.message())));
    return false;
  }
  show(folder_ / *name);
  return true;
}

QUrl ChooserFolder::savedFile(const QString& typed, const QString& extension) const {
  const auto file = FileChoice::savedFile(folder_, typed.toStdString(), extension.toStdString());
  return file ? urlOf(*file) : QUrl();
}

bool ChooserFolder::exists(const QUrl& file) const {
  std::error_code error;
  return file.isLocalFile() && fs::exists(pathOf(file), error);
}

QString ChooserFolder::replaceQuestion(const QUrl& file) const {
  return QString::fromStdString(FileChoice::replaceQuestion(pathOf(file).filename().string()));
}

void ChooserFolder::setProblem(const QString& problem) {
  if (problem == problem_) return;
  problem_ = problem;
  emit problemChanged();
}

}  // namespace orvik
