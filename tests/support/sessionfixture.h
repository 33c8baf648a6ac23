// A fresh sale context for each test, as the module makes one for each sales
// screen: nothing carries from one test into the next.
#pragma once

#include "sale/salesession.h"

#include <gtest/gtest.h>

namespace qiantai::test {

class SessionTest : public ::testing::Test {
protected:
    SaleSession session;
};

} // namespace qiantai::test
