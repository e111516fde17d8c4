// A borrowed callback, for routines that cannot be templates.
#pragma once

template <typename SIGNATURE>
class FunctionRef;

// It must not outlive what it refers to, so use it only as a parameter.
template <typename RESULT, typename... ARGUMENTS>
class FunctionRef<RESULT(ARGUMENTS...)> {
public:
    template <typename CALLABLE>
    FunctionRef(const CALLABLE& callable) : callable_(&callable), call_(Call<CALLABLE>)
    {}

    RESULT operator()(ARGUMENTS... arguments) const { return call_(callable_, arguments...); }

private:
    template <typename CALLABLE>
    static RESULT Call(const void* callable, ARGUMENTS... arguments)
    {
        return (*static_cast<const CALLABLE*>(callable))(arguments...);
    }

    const void* callable_;
    RESULT (*call_)(const void*, ARGUMENTS...);
};
