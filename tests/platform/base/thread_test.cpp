// The words that threads share.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

#include "platform/base/thread.h"

using platform::base::SharedWord;

// A shared word is only loaded and stored: a plain read or write of it does not compile.
static_assert(!std::is_convertible_v<const SharedWord<SHORT>&, SHORT>);
static_assert(!std::is_assignable_v<SharedWord<SHORT>&, SHORT>);
static_assert(!std::is_copy_constructible_v<SharedWord<BOOL>>);

TEST(SharedWord, ALibraryGivenItsAddressReadsAndWritesTheSameWord) {
    SharedWord<SHORT> error;
    EXPECT_EQ(error.Load(), 0) << "a word starts cleared";
    SharedWord<BOOL> cancel{TRUE};
    std::thread([word = cancel.Address(), code = error.Address()] {
        if (std::atomic_ref<BOOL>(*word).load()) std::atomic_ref<SHORT>(*code).store(-300);
    }).join();
    EXPECT_EQ(error.Load(), -300);
    cancel.Store(FALSE);
    EXPECT_EQ(std::atomic_ref<BOOL>(*cancel.Address()).load(), FALSE);
}
