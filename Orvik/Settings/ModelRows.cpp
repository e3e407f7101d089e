#include "Settings/ModelRows.hpp"

#include <QLocale>

#include <cmath>

#include "AppModel/QmlValue.hpp"
#include "ChatScreen/HeaderTexts.hpp"
#include "Models/ModelAdvisor.hpp"
#include "Models/ModelCatalog.hpp"
#include "Settings/ModelsSettings.hpp"
#include "Settings/SettingsTexts.hpp"

namespace orvik {

using namespace sundrelane;

using qmlvalue::text;

ModelRows::ModelRows(QObject* parent) : PaneView(parent) {}

QList<MachineRowValue> ModelRows::machineRows() const {
  if (!state()) return {};
  const SystemProfile& p = state()->systemProfile();
  const auto row = [](const char* label, const QString& value) { return MachineRowValue{label, value}; };
  QList<MachineRowValue> rows;
  if (!p.machine.empty()) rows.append(row("Model", text(p.machine)));
  rows.append(row("Chip", text(p.chip)));
  rows.append(row("Memory", QString::number(ModelsSettings::wholeGB(p.memoryGB)) + " GB"));
  rows.append(row("Free disk space", QString::number(ModelsSettings::wholeGB(p.freeDiskGB)) +
                                         " GB (not counting space the system could reclaim)"));
  rows.append(row("Linux", text(p.macOS)));
  return rows;
}

QList<RecommendationValue> ModelRows::recommendations() const {
  if (!state()) return {};
  QList<RecommendationValue> rows;
  const QLocale locale;
  for (const ModelRecommendation& r : ModelAdvisor::recommendations(state()->systemProfile())) {
    // Zero or one fraction digit: 5.0 reads "5", 5.25 reads "5.3".
    QString size = locale.toString(r.suggestion.downloadGB, 'f', 1);
    if (std::abs(r.suggestion.downloadGB - std::round(r.suggestion.downloadGB)) < 0.05)
      size = locale.toString(std::round(r.suggestion.downloadGB), 'f', 0);
    rows.append({text(r.suggestion.name), "about " + size + " GB", text(r.suggestion.purpose), text(rawValue(r.fit)),
                 text(label(r.fit)), ModelsSettings::isAllowed(r.fit)});
  }
  return rows;
}

QString ModelRows::installedTitle(const QString& name) const {
  const std::string key = name.toStdString();
  return text(sundrelane::HeaderTexts::localModelTitle(key, state() && state()->models().remoteModels().contains(key)));
}

QVariantMap ModelRows::describe(const QString& name) const {
  const std::string key = name.toStdString();
  std::optional<std::string> size;
  if (state())
    if (const auto found = state()->models().ollamaSizes().find(key); found != state()->models().ollamaSizes().end()) size = found->second;
  const ModelDescriptor d = ModelCatalog::describe(key, size);
  QVariantList flags;
  for (ModelFlag flag : d.flags)
    flags.append(QVariantMap{{"label", text(label(flag))},
                             {"explanation", text(explanation(flag))},
                             {"communityModified", flag == ModelFlag::communityModified}});
  return {{"label", text(d.label)},
          {"note", text(d.note)},
          {"isTested", d.isTested},
          {"accuracyStars", d.accuracyStars},
          {"speedStars", d.speedStars},
          {"suits", text(d.suits)},
          {"flags", flags}};
}

QString ModelRows::labelOf(const QString& name) const {
  if (!state()) return {};
  const auto found = state()->models().modelLabels().find(name.toStdString());
  return found == state()->models().modelLabels().end() ? QString() : text(found->second);
}

void ModelRows::setLabel(const QString& name, const QString& label) {
  if (state()) state()->models().setModelLabel(label.toStdString(), name.toStdString());
}

QVariantMap ModelRows::control(const QString& name, bool allowed) const {
  if (!state()) return {{"state", "download"}, {"allowed", false}};
  const std::string key = name.toStdString();
  if (const auto pull = state()->models().pulls().find(key); pull != state()->models().pulls().end()) {
    const auto& progress = pull->second;
    return {{"state", "progress"},
            {"fraction", progress.fraction ? QVariant(*progress.fraction) : QVariant::fromValue(nullptr)},
            {"status", text(progress.status)}};
  }
  if (ModelsSettings::isInstalled(key, state()->models().ollamaModels())) return {{"state", "installed"}};
  return {{"state", "download"}, {"allowed", allowed}};
}

bool ModelRows::isValidName(const QString& name) { return ModelAdvisor::isValidModelName(name.toStdString()); }

void ModelRows::download(const QString& name) {
  if (state()) state()->models().downloadModel(name.toStdString());
}

void ModelRows::cancel(const QString& name) {
  if (state()) state()->models().cancelDownload(name.toStdString());
}

void ModelRows::refresh() {
  if (state()) state()->models().refreshOllama();
}

QStringList ModelRows::stars(double value) {
  QStringList out;
  for (std::string_view symbol : ModelsSettings::stars(value)) out.append(text(symbol));
  return out;
}

QString ModelRows::serverStatus(bool running, int modelCount) {
  return QString::fromStdString(SettingsTexts::serverStatus(running, static_cast<std::size_t>(std::max(modelCount, 0))));
}

QString ModelRows::noInstalledModels(bool running) {
  return QString::fromStdString(SettingsTexts::noInstalledModels(running));
}

QString ModelRows::starsName(double value) { return QString::fromStdString(SettingsTexts::starsName(value)); }

QString ModelRows::suitsLine(const QString& suits) {
  return QString::fromStdString(SettingsTexts::suitsLine(suits.toStdString()));
}

QString ModelRows::labelFieldName(const QString& model) {
  return QString::fromStdString(SettingsTexts::modelLabelFieldName(model.toStdString()));
}

}  // namespace orvik
