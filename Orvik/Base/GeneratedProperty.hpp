#pragma once

#include <QString>
#include <QStringList>

// The generated members of one entry. QML sees each property in the QML type that the entry's type name
// maps to below (converted by the rules of QmlValue.hpp); what it writes goes through the same setter as
// C++, and a value outside the property's values is refused without a change. A type that has no QML form
// is not published: only C++ reads and sets it.
// Only the getter is inline: the setters and QML forms are defined once per class (ORVIK_DEFINE_QML_FORM in
// AppModelProperties.cpp, Preferences.cpp), so that the files including a class's header do not each
// instantiate their templates.
#define ORVIK_PROPERTY_CORE(Type, name, Name, initial)       \
 private:                                                     \
  ORVIK_QML_FORM(Type, ORVIK_DECLARE_QML_FORM, name, Name)    \
  Type name##_ = initial;                                     \
                                                              \
 public:                                                      \
  const Type& name() const noexcept { return name##_; }       \
  void set##Name(Type value);                                 \
  Q_SIGNAL void name##Changed();

// ---- QML forms ----------------------------------------------------------------------------------------
// ORVIK_QML_FORM(Type, X, args...) calls X(QML type, args...) with the QML type of the table type name
// `Type`, or nothing when it has none. moc must see a plain type name in each Q_PROPERTY, so the form is
// found by the name as a row spells it (ORVIK_QML_FORM_<name>): a row's type is one identifier, and a name
// without a form here or beside its table does not compile.
#define ORVIK_QML_FORM(Type, X, ...) ORVIK_QML_FORM_##Type(X, __VA_ARGS__)

#define ORVIK_QML_BOOL(X, ...) X(bool, __VA_ARGS__)
#define ORVIK_QML_NUMBER(X, ...) X(double, __VA_ARGS__)
#define ORVIK_QML_TEXT(X, ...) X(QString, __VA_ARGS__)
#define ORVIK_QML_TEXTS(X, ...) X(QStringList, __VA_ARGS__)
#define ORVIK_QML_SHORTCUT(X, ...) X(orvik::ShortcutKeyValue, __VA_ARGS__)
#define ORVIK_QML_UNPUBLISHED(X, ...)

#define ORVIK_QML_FORM_bool ORVIK_QML_BOOL
#define ORVIK_QML_FORM_double ORVIK_QML_NUMBER

#define ORVIK_DECLARE_QML_FORM(QmlType, name, Name)                                        \
  Q_PROPERTY(QmlType name READ name##ForQml WRITE set##Name##FromQml NOTIFY name##Changed) \
  QmlType name##ForQml() const;                                                            \
  void set##Name##FromQml(const QmlType& value);

// The QML form members of the entry `name` of `Class`, whose refusals name the property `owner`.`name`.
#define ORVIK_DEFINE_QML_FORM(Class, owner, Type, name, Name) \
  ORVIK_QML_FORM(Type, ORVIK_DEFINE_QML_FORM_AS, Class, owner, Type, name, Name)

#define ORVIK_DEFINE_QML_FORM_AS(QmlType, Class, owner, Type, name, Name)                   \
  QmlType Class::name##ForQml() const { return orvik::toQmlForm<QmlType>(name##_); }        \
  void Class::set##Name##FromQml(const QmlType& value) {                                    \
    if (auto converted = orvik::fromQmlForm<Type>(value)) set##Name(std::move(*converted)); \
    else orvik::refuseFromQml(owner, #name, QVariant::fromValue(value));                    \
  }
