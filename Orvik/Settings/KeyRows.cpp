#include "Settings/KeyRows.hpp"

#include <QCoroTask>

#include "AppModel/QmlValue.hpp"
#include "Platform/RawValues.hpp"
#include "Settings/SettingsTexts.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

struct Provider {
  ProviderKind kind;
  const char* title;
  const char* keyPage;
};

constexpr Provider kProviders[] = {
    {ProviderKind::anthropic, "Anthropic", "https://console.anthropic.com/settings/keys"},
    {ProviderKind::openai, "OpenAI", "https://platform.openai.com/api-keys"},
    {ProviderKind::openrouter, "OpenRouter", "https://openrouter.ai/keys"},
};

std::optional<ProviderKind> cloudKind(const QString& raw) {
  for (const Provider& p : kProviders)
    if (raw == QLatin1String(rawValue(p.kind).data(), static_cast<qsizetype>(rawValue(p.kind).size()))) return p.kind;
  return std::nullopt;
}

QString stateName(ModelSource::KeyState state) {
  switch (state) {
    case ModelSource::KeyState::saved: return QStringLiteral("saved");
    case ModelSource::KeyState::missing: return QStringLiteral("missing");
    case ModelSource::KeyState::unavailable: return QStringLiteral("unavailable");
  }
  return {};
}

// Asks the model and stores the answer under the provider's raw value, while the rows still exist.
QCoro::Task<> ask(QPointer<KeyRows> rows, QPointer<SettingsState> model, ProviderKind kind, KeyStatesValue* states) {
  if (!model) co_return;
  const ModelSource::KeyState state = co_await model->models().keyState(kind);
  if (!rows) co_return;
  states->held.insert(qmlvalue::text(rawValue(kind)), stateName(state));
  emit rows->statesChanged();
}

}  // namespace

KeyRows::KeyRows(QObject* parent) : PaneView(parent) {}

void KeyRows::follow() {
  states_.held.clear();
  emit statesChanged();
}

QList<KeyProviderValue> KeyRows::providers() {
  QList<KeyProviderValue> out;
  for (const Provider& p : kProviders)
    out.append({qmlvalue::text(rawValue(p.kind)), QString::fromUtf8(p.title), QString::fromUtf8(p.keyPage)});
  return out;
}

void KeyRows::check(const QString& kind) {
  const auto found = cloudKind(kind);
  if (!found) return;
  ask(this, state(), *found, &states_);
}

void KeyRows::save(const QString& kind, const QString& key) {
  const auto found = cloudKind(kind);
  if (!found || !state()) return;
  [](QPointer<KeyRows> rows, QPointer<SettingsState> model, ProviderKind kind, std::string key) -> QCoro::Task<> {
    co_await model->models().saveKey(std::move(key), kind);
    if (rows) co_await ask(rows, model, kind, &rows->states_);
  }(this, state(), *found, key.toStdString());
}

void KeyRows::remove(const QString& kind) {
  const auto found = cloudKind(kind);
  if (!found || !state()) return;
  [](QPointer<KeyRows> rows, QPointer<SettingsState> model, ProviderKind kind) -> QCoro::Task<> {
    co_await model->models().removeKey(kind);
    if (rows) co_await ask(rows, model, kind, &rows->states_);
  }(this, state(), *found);
}

bool KeyRows::canSave(const QString& key) {
  for (const QChar c : key)
    if (c != u' ' && c != u'\t') return true;
  return false;
}

QString KeyRows::placeholder(bool saved) {
  return QString::fromStdString(sundrelane::SettingsTexts::keyPlaceholder(saved));
}

QString KeyRows::fieldName(const QString& title) {
  return QString::fromStdString(sundrelane::SettingsTexts::keyFieldName(title.toStdString()));
}

}  // namespace orvik
