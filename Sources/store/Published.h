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

// A stored setting: the value is in place and its handler has written it before
// observers hear of the change, so they never see the defaults lag behind.
template <class Owner, class Field, class Value, class Handler>
void publishHandled(Owner* owner, Field& field, Value&& value, void (Owner::*changed)(), Handler&& handler)
{
    field = std::forward<Value>(value);
    handler();
    emit(owner->*changed)();
}
