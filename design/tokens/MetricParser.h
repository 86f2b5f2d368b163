#pragma once

#include <string>
#include <string_view>

namespace corvane::tokens
{
/** What relative units are measured by. The default context is {0, 0, 0, 0, 1}. */
struct MetricContext
{
    float viewportWidth = 0.0f;  ///< vw, dvw
    float viewportHeight = 0.0f; ///< vh, dvh
    float em = 0.0f;
    float rem = 0.0f;
    float percentBase = 1.0f; ///< %

    bool operator== (const MetricContext& other) const;
};

/** Evaluates a metric expression: numbers with units, + - * /, parentheses, calc(), min(),
    max() and clamp(). Arithmetic is in 32-bit float. Errors throw std::runtime_error
    "Invalid metric: " followed by the whole text. */
class MetricParser
{
public:
    MetricParser (std::string_view text, const MetricContext& context);

    float parse();
    float parseSum();
    float parseProduct();
    float parsePrimary();

    /** Skips blanks, then consumes expected when it is next. */
    bool accept (char expected);
    [[noreturn]] void fail() const;

private:
    void skipBlanks();
    float parseFunction (const std::string& functionName);
    float applyUnit (float number, std::string_view unit) const;

    std::string text;
    MetricContext context;
    std::size_t position = 0;
    int nesting = 0; ///< primaries open at once; bounded so hostile text cannot exhaust the stack
};

/** Parses text as one metric expression in the given context. */
float parseMetric (std::string_view text, const MetricContext& context);
} // namespace corvane::tokens
