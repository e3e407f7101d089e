#pragma once

#include <QVariant>

// The generated members of one entry. QML sees each property in the forms of QmlValue.hpp; what it writes
// goes through the same setter as C++, and a value of the wrong form is refused without a change.
// Only the getter is inline: the setters and QML forms are defined once per class (AppModelProperties.cpp,
// Preferences.cpp), so that the files including a class's header do not each instantiate their templates.
#define ORVIK_PROPERTY_CORE(Type, name, Name, initial)                                      \
 private:                                                                                    \
  Q_PROPERTY(QVariant name READ name##ForQml WRITE set##Name##FromQml NOTIFY name##Changed) \
  Type name##_ = initial;                                                                   \
  QVariant name##ForQml() const;                                                            \
  void set##Name##FromQml(const QVariant& value);                                           \
                                                                                             \
 public:                                                                                     \
  const Type& name() const noexcept { return name##_; }                                     \
  void set##Name(Type value);                                                               \
  Q_SIGNAL void name##Changed();
