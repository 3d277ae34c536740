// A Lua function, as source text, of one value: the registry name of the value's metatable
// ("Class__NewCPtr__Root__Color"), which tells which kind of engine value it is; the metatable's "__name" is the
// class's API name ("Root.Color"). nil for a metatable the registry does not hold.
#pragma once

#define QEN_LUA_KIND                                                                                                   \
    "(function(v) local m = getmetatable(v) for k, t in pairs(debug.getregistry()) do if t == m and (k .. '') == k "   \
    "then return k end end end)"
