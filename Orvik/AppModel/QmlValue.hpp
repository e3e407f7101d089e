#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <concepts>
#include <limits>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "AppModel/Confirmations.hpp"
#include "Base/PageRef.hpp"
#include "Base/PendingSend.hpp"
#include "Base/ShortcutKeyValue.hpp"
#include "Guard/PIIFinding.hpp"
#include "Library/GraphLayout.hpp"
#include "Library/PageSummary.hpp"
#include "Models/PullProgress.hpp"
#include "Platform/Dates.hpp"
#include "Platform/RawValues.hpp"
#include "Platform/Uuid.hpp"
#include "Records/LockedChatHeader.hpp"
#include "Retrieval/ConversationRelator.hpp"
#include "Retrieval/RetrievedPage.hpp"

// How the model's values look to QML, one rule per kind of type, so every property converts the same way:
// - Booleans and numbers stay themselves; texts and paths become strings;
// - an enumeration with raw values becomes its raw value ("chats");
// - an identifier becomes its upper-case text, a date a UTC QDateTime;
// - an optional becomes its value, or null when it holds none;
// - a store or other handle becomes whether it is there (true when open);
// - a list or set becomes a list, a map an object keyed by the text of each key;
// - a record with a field list below becomes an object of those fields, each converted by these rules;
// - any other record with a stored form becomes an object with the keys of that form (dates and
//   identifiers in their stored text);
// - anything else stays an opaque value that QML can only pass back.
// Writing from QML (fromQml) takes the same forms back for the value kinds a control can set: Booleans,
// numbers, texts, raw values, identifiers, optionals (null for none) and lists or sets of those.
// A generated property (GeneratedProperty.hpp) publishes its value in one QML type: toQmlForm and
// fromQmlForm below carry these rules over to it.
namespace orvik {

// A QML write to `owner`.`property` of a value the property cannot take: a programming error of a
// screen, said on stderr (in debug builds).
void refuseFromQml(const char* owner, const char* property, const QVariant& value);

// The field lists of the records that have no stored form; the names are the records' own field names.
QVariantMap qmlFields(const PageRef& ref);
QVariantMap qmlFields(const ChatDeletion& deletion);
QVariantMap qmlFields(const WikiDeletion& deletion);
QVariantMap qmlFields(const Thought& thought);
QVariantMap qmlFields(const PendingSend& pending);
QVariantMap qmlFields(const sundrelane::PIIFinding& finding);
QVariantMap qmlFields(const sundrelane::LockedChatHeader& header);
QVariantMap qmlFields(const sundrelane::PullProgress& progress);
QVariantMap qmlFields(const sundrelane::PageSummary& summary);
QVariantMap qmlFields(const sundrelane::RetrievedPage& page);
QVariantMap qmlFields(const sundrelane::ConversationRelator::Match& match);
QVariantMap qmlFields(const sundrelane::GraphLayout::Point& point);

namespace qmlvalue {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class T>
struct IsList : std::false_type {};
template <class T, class A>
struct IsList<std::vector<T, A>> : std::true_type {};
template <class T, class C, class A>
struct IsList<std::set<T, C, A>> : std::true_type {};

// A table of raw values, or an overload of its own (found beside the enumeration).
template <class T>
concept HasRawValues = std::is_enum_v<T> && requires(T value) {
  { rawValue(value) } -> std::convertible_to<std::string_view>;
};

template <class T>
concept HasQmlFields = requires(const T& value) {
  { qmlFields(value) } -> std::same_as<QVariantMap>;
};

template <class T>
concept HasStoredForm = requires(nlohmann::json& j, const T& value) { to_json(j, value); };

inline QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace qmlvalue

// The QML form of `value` (see above). Never throws: a record whose text is not UTF-8 gives null.
template <class T>
QVariant toQml(const T& value) {
  using namespace qmlvalue;
  if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (HasRawValues<T>) return text(rawValue(value));
    else return static_cast<int>(value);
  } else if constexpr (std::is_integral_v<T>) {
    return QVariant::fromValue(static_cast<qint64>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return text(value);
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return text(value.string());
  } else if constexpr (std::is_same_v<T, sundrelane::Uuid>) {
    return text(value.string());
  } else if constexpr (std::is_same_v<T, sundrelane::Date>) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(value.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  } else if constexpr (IsOptional<T>::value) {
    return value ? toQml(*value) : QVariant::fromValue(nullptr);
  } else if constexpr (IsSharedPtr<T>::value) {
    return value != nullptr;
  } else if constexpr (IsMap<T>::value) {
    QVariantMap out;
    for (const auto& [key, item] : value) out.insert(toQml(key).toString(), toQml(item));
    return out;
  } else if constexpr (IsList<T>::value) {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(value.size()));
    for (const auto& item : value) out.append(toQml(item));
    return out;
  } else if constexpr (HasQmlFields<T>) {
    return qmlFields(value);
  } else if constexpr (HasStoredForm<T>) {
    try {
      const std::string stored = "[" + nlohmann::json(value).dump() + "]";
      return QJsonDocument::fromJson(QByteArray::fromStdString(stored)).array().at(0).toVariant();
    } catch (const std::exception&) {
      return QVariant::fromValue(nullptr);
    }
  } else {
    return QVariant::fromValue(value);
  }
}

// `value` read back as a T, or nothing when it has no such form (a wrong kind, an unknown raw value, a
// kind of T that QML does not set). Never throws.
template <class T>
std::optional<T> fromQml(const QVariant& value) {
  using namespace qmlvalue;
  const bool isNull = !value.isValid() || value.isNull();
  if constexpr (IsOptional<T>::value) {
    if (isNull) return T{};
    auto inner = fromQml<typename T::value_type>(value);
    if (!inner) return std::nullopt;
    return T{std::move(*inner)};
  } else if constexpr (std::is_same_v<T, bool>) {
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
  } else if constexpr (std::is_enum_v<T> && sundrelane::HasRawValueTable<T>) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return sundrelane::fromRawValue<T>(value.toString().toStdString());
  } else if constexpr (std::is_arithmetic_v<T>) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || isNull || value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool) return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
      if (!(number >= static_cast<double>(std::numeric_limits<T>::min()) &&
            number <= static_cast<double>(std::numeric_limits<T>::max())))
        return std::nullopt;
    }
    return static_cast<T>(number);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
  } else if constexpr (std::is_same_v<T, sundrelane::Uuid>) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return sundrelane::Uuid::parse(value.toString().toStdString());
  } else if constexpr (IsList<T>::value && !IsMap<T>::value) {
    if (!value.canConvert<QVariantList>() || value.typeId() == QMetaType::QString) return std::nullopt;
    T out;
    for (const QVariant& item : value.toList()) {
      auto element = fromQml<typename T::value_type>(item);
      if (!element) return std::nullopt;
      out.insert(out.end(), std::move(*element));
    }
    return out;
  } else {
    return std::nullopt;
  }
}

// `value` in the QML type Q that its property publishes (GeneratedProperty.hpp): its form above taken as
// a Q, so none reads as an empty text, a list as its texts and an integer as a number.
template <class Q, class T>
Q toQmlForm(const T& value) {
  if constexpr (std::is_same_v<Q, ShortcutKeyValue>) return ShortcutKeyValue::of(value);
  else if constexpr (std::is_same_v<Q, QStringList>) return toQml(value).toStringList();
  else return toQml(value).template value<Q>();
}

// A QML write of `value` to a property of type T, taken as fromQml takes it, except that what none reads
// as (an empty text, the default shortcut) is none. A shortcut other than none is never set from QML.
template <class T, class Q>
std::optional<T> fromQmlForm(const Q& value) {
  if constexpr (std::is_same_v<Q, ShortcutKeyValue>) {
    if (value == ShortcutKeyValue{}) return T{};
    return std::nullopt;
  } else if constexpr (qmlvalue::IsOptional<T>::value && std::is_same_v<Q, QString>) {
    if (value.isEmpty()) return T{};
    return fromQml<T>(QVariant(value));
  } else {
    return fromQml<T>(QVariant::fromValue(value));
  }
}

}  // namespace orvik
