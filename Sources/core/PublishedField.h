#pragma once

#include <cstddef>
#include <type_traits>

namespace PublishedField {

// Runs a field's observer, a member function of the object that owns the field, or nothing for
// nullptr.
template <typename Owner, typename Observer>
void runObserver(Owner *owner, Observer observer)
{
    if constexpr (!std::is_same_v<Observer, std::nullptr_t>)
        (owner->*observer)();
}

} // namespace PublishedField

// One published field of a state object (the application's or a feature's): a Q_PROPERTY with its getter, its setter and its
// change signal, backed by a member named m_<name>. Write the starting value after the macro:
//
//     QUILLMERE_FIELD(QString, currentModel, setCurrentModel, nullptr) = QStringLiteral("Unknown");
//
// Every assignment stores the value, announces it and then runs the field's observer (a member
// function of the object that owns the field, or nullptr), also when the value did not change: restoring a
// stored preference assigns the value it already holds so that its observer writes it back, and
// a view that binds to a field sees every assignment. The value is stored before the signal, so a
// binding that re-reads the field on the signal reads the new value.
//
// The macro leaves the access private; a group file that declares anything else after it says
// which access it wants. Types with commas need an alias (the preprocessor splits at them).
#define QUILLMERE_FIELD(Type, name, setter, observer)                                               \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                \
public:                                                                                             \
    const Type &name() const { return m_##name; }                                                   \
    void setter(const Type &value)                                                                  \
    {                                                                                               \
        m_##name = value;                                                                           \
        Q_EMIT name##Changed();                                                                     \
        PublishedField::runObserver(this, observer);                                                 \
    }                                                                                               \
    Q_SIGNAL void name##Changed();                                                                  \
                                                                                                    \
private:                                                                                            \
    Type m_##name
