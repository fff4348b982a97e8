// Per-thread lists of freed objects of one class, reused by the next objects of that class made on
// the same thread: bindings and PDUs come and go by the dozen with every message.
#pragma once

#include "KxThreadLocal.h"

#include <cstddef>
#include <new>

// Freed objects on a reuse list are poisoned under AddressSanitizer, so a use after free is still
// reported; all but the link to the next one, which the leak checker must be able to follow (it
// takes no pointer from poisoned memory).
#if defined(__SANITIZE_ADDRESS__)
#define KX_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_WITH_ASAN 1
#endif
#endif
#ifdef KX_WITH_ASAN
#include <sanitizer/asan_interface.h>
#define KX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KX_POISON(p, n) ((void)(p), (void)(n))
#define KX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kxsnmp::detail {

// The storage of T objects (exactly sizeof(T); other sizes, from derived classes, go to the heap).
// The list's state is trivially destructible, so it can be used while the thread's other objects
// are destroyed; a closer frees the list when the thread ends, after which objects come from and
// go straight back to the heap.
template <class T, int kMaxKept>
class CReuseList
{
public:
    static void* Take(std::size_t nSize)
    {
        State& s = t_state;
        if (nSize == sizeof(T) && s.pHead) {
            Free* p = s.pHead;
            Unpoison(p);
            s.pHead = p->pNext;
            --s.nCount;
            return p;
        }
        return ::operator new(nSize);
    }

    static void Give(void* p, std::size_t nSize) noexcept
    {
        if (!p)
            return;
        State& s = t_state;
        if (nSize != sizeof(T) || s.bClosed || s.nCount >= kMaxKept) {
            ::operator delete(p);
            return;
        }
        if (!s.bArmed) {
            s.bArmed = true;
            t_closer.bActive = true;  // registers the closer for this thread
        }
        auto* pFree = static_cast<Free*>(p);
        pFree->pNext = s.pHead;
        s.pHead = pFree;
        ++s.nCount;
        KX_POISON(reinterpret_cast<char*>(p) + sizeof(Free), sizeof(T) - sizeof(Free));
    }

private:
    static_assert(sizeof(T) >= sizeof(void*), "a freed object holds the link to the next");

    struct Free
    {
        Free* pNext;
    };
    static void Unpoison(Free* p) { KX_UNPOISON(reinterpret_cast<char*>(p) + sizeof(Free), sizeof(T) - sizeof(Free)); }
    struct State
    {
        Free* pHead;
        int nCount;
        bool bArmed;   // the closer has been set up on this thread
        bool bClosed;  // the thread is ending
    };
    struct Closer
    {
        bool bActive = false;
        ~Closer()
        {
            State& s = t_state;
            s.bClosed = true;
            while (s.pHead) {
                Free* p = s.pHead;
                Unpoison(p);
                s.pHead = p->pNext;
                ::operator delete(p);
            }
            s.nCount = 0;
        }
    };

    KX_FAST_TLS static inline thread_local State t_state{nullptr, 0, false, false};
    static inline thread_local Closer t_closer;
};

}  // namespace kxsnmp::detail
