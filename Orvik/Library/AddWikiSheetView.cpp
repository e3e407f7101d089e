/*
 * Runs an add of a section for its sheet, one at a time, and holds the two things the sheet shows
 * about it: the busy flag and the last refusal's sentence. choose() sets the flag, starts a
 * coroutine on the library and returns at its first wait; the coroutine later clears the flag and
 * reports the result. The setters signal real changes only.
 */
#include "AddWikiSheetView.hpp"

#include <QCoroTask>
#include <QPointer>

#include "AppModel/QmlValue.hpp"
#include "Library/KBTemplate.hpp"
#include "Library/LibraryTexts.hpp"

namespace orvik {

AddWikiSheetView::AddWikiSheetView(QObject* parent) : QObject(parent) {}

QObject* AddWikiSheetView::model() const { return model_.get(); }

void AddWikiSheetView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  emit modelChanged();
}

QList<StarterTemplateValue> AddWikiSheetView::templates() const {
  QList<StarterTemplateValue> out;
  for (const auto& starter : sundrelane::KBTemplate::all) out.append({qmlvalue::text(starter.id), qmlvalue::text(starter.displayName)});
  return out;
}

void AddWikiSheetView::reset() { setRefusal({}); }

void AddWikiSheetView::setRefusal(QString refusal) {
  if (refusal == refusal_) return;
  refusal_ = std::move(refusal);
  emit refusalChanged();
}

QString AddWikiSheetView::templateNote(const QString& templateID) const {
  return qmlvalue::text(sundrelane::LibraryTexts::templateNote(templateID.toStdString()));
}

bool AddWikiSheetView::canChoose(const QString& name) const {
  // Only spaces and tabs are trimmed here: a name of line breaks may be pressed, and the add then refuses it.
  const std::string text = name.toStdString();
  const auto first = text.find_first_not_of(" \t");
  return !adding_ && first != std::string::npos;
}

void AddWikiSheetView::choose(const QString& name, const QString& templateID, const QString& description) {
  if (adding_ || !model_) return;
  setAdding(true);
  setRefusal({});
  // The lambda captures nothing and takes its values as parameters, because a coroutine keeps its
  // parameters across a wait, while captures would die with the lambda at the end of this
  // statement.
  [](QPointer<AddWikiSheetView> self, QPointer<LibraryState> library, std::string name, std::string templateID,
     std::string description) -> QCoro::Task<> {
    // A refusal is the error line's sentence; it stays in the sheet while the user tries again.
    auto refusal = std::make_shared<std::optional<std::string>>();
    // Connected before the add starts, so that a refusal sent before the first wait is heard too.
    const QMetaObject::Connection heard = QObject::connect(
        library.data(), &LibraryState::addRefused, self.data(),
        [refusal](const std::string& sentence) { *refusal = sentence; });
    QCoro::Task<bool> adding = library->addWorkspace(std::move(name), std::move(templateID), std::move(description));
    const bool added = co_await adding;
    QObject::disconnect(heard);
    // The sheet may have been destroyed during the wait.
    if (!self) co_return;
    self->setAdding(false);
    // A failed add that sent no sentence leaves the error line empty.
    if (!added && *refusal) self->setRefusal(qmlvalue::text(**refusal));
    if (added) emit self->added();
  }(this, model_.get(), name.toStdString(), templateID.toStdString(), description.toStdString());
}

void AddWikiSheetView::setAdding(bool adding) {
  if (adding == adding_) return;
  adding_ = adding;
  emit addingChanged();
}

}  // namespace orvik
