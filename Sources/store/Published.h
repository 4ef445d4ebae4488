#pragma once

#include <utility>

// Every write of a published property tells its observers, also when the value did
// not change: observers re-read instead of diffing.
template <class Owner, class Field, class Value>
void publish(Owner* owner, Field& field, Value&& value, void (Owner::*changed)())
{
    field = std::forward<Value>(value);
    emit(owner->*changed)();
}
