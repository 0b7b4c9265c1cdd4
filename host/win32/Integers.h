// Win32 hands pointers and handles over in integer parameters (LPARAM,
// DWORD_PTR, LONG_PTR and the like); this is the one place that turns them
// back.
#pragma once

template <class Pointer, class Integer>
Pointer FromInteger(Integer value)
{
    return reinterpret_cast<Pointer>(value);  // NOLINT(performance-no-int-to-ptr)
}
