#pragma once
// Tests of code that compares pixels, run through the C library's memcmp
// and through our own vector steps: each build takes one by default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/pixel_compare.h"

class CompareSteps : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { before_ = image::UseOwnVectorSteps(GetParam()); }
    void TearDown() override { image::UseOwnVectorSteps(before_); }

private:
    bool before_ = false;
};

// A row of `width` pixels, each of its own colour.
inline std::vector<uint32_t> DistinctRow(int width) {
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) row[size_t(i)] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return row;
}

#define TOVRIK_COMPARE_STEPS(suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Steps, suite, ::testing::Values(false, true),                           \
                             [](const ::testing::TestParamInfo<bool>& info) {                         \
                                 return std::string(info.param ? "OwnVectorSteps" : "CLibrary");     \
                             })
