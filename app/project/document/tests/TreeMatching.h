/*
 * Compares two value trees and reports the first difference with its path, so a failing test says
 * where the round trip went wrong. treesMatch turns down an invalid result, then hands both roots
 * to treesMatchAt, which checks type, properties and child count before it recurses into the
 * children.
 */
#pragma once

// Comparing project trees the way a file round trip must keep them: same node types, same
// property names (in any order), equal values of the same kind, same children in order.

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

namespace mirelo::testing
{
// The three numeric types share one kind, so an int 1 that comes back as the double 1.0 still
// matches. What none of the tests catch ends up as "object".
inline const char* kindOf (const juce::var& v)
{
    if (v.isVoid())
        return "void";
    if (v.isBool())
        return "bool";
    if (v.isInt() || v.isInt64() || v.isDouble())
        return "number";
    if (v.isString())
        return "string";
    if (v.isArray())
        return "array";
    return "object";
}

inline ::testing::AssertionResult treesMatchAt (const juce::ValueTree& a, const juce::ValueTree& b,
                                                const juce::String& path)
{
    const auto where = path + "/" + a.getType().toString();
    if (a.getType() != b.getType())
        return ::testing::AssertionFailure() << where << ": type " << b.getType().toString();
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        if (!b.hasProperty (name))
            return ::testing::AssertionFailure() << where << ": lost " << name.toString();
        const auto& va = a[name];
        const auto& vb = b[name];
        // juce::var treats 1 and "1" as equal, so the kinds must agree as well. Wrapping one side
        // in juce::String compares the text of the kinds and not their pointers.
        if (juce::String (kindOf (va)) != kindOf (vb) || !(va == vb))
            return ::testing::AssertionFailure()
                   << where << "." << name.toString() << ": " << va.toString() << " (" << kindOf (va)
                   << ") became " << vb.toString() << " (" << kindOf (vb) << ")";
    }
    // The loop above only visits a's properties, so extra ones in b need this second pass.
    for (int i = 0; i < b.getNumProperties(); ++i)
        if (!a.hasProperty (b.getPropertyName (i)))
            return ::testing::AssertionFailure() << where << ": gained " << b.getPropertyName (i).toString();
    // Without this check, extra children at the end of b would go unseen, because the loop below
    // stops at a's count.
    if (a.getNumChildren() != b.getNumChildren())
        return ::testing::AssertionFailure()
               << where << ": " << a.getNumChildren() << " children became " << b.getNumChildren();
    // The index goes into the path: the second child B of a root A is reported as "/A[1]/B".
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (auto r = treesMatchAt (a.getChild (i), b.getChild (i), where + "[" + juce::String (i) + "]"); !r)
            return r;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult treesMatch (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Two invalid trees have the same empty type and no content, so they would otherwise pass as a
    // match.
    if (!b.isValid())
        return ::testing::AssertionFailure() << "the result is an invalid tree";
    return treesMatchAt (a, b, {});
}
} // namespace mirelo::testing
