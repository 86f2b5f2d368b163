/*
 * Builds the text on embedded typefaces that the credits page shows below the sound credits. The
 * data is a constant licence text and a table of font entries. formatFontLicences goes through the
 * table in order, writes a short paragraph for each entry and puts the licence after the last one.
 * The licence appears once because the entries share it. Nothing is read from disk and no state is
 * kept, so each call returns the same text.
 */
#include "app/shell/panels/FontLicences.h"

namespace mirelo
{
namespace
{
// The licence every embedded typeface is used under, as its authors publish it.
constexpr const char* openFontLicence = R"licence(SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007

PREAMBLE
The goals of the Open Font License (OFL) are to stimulate worldwide
development of collaborative font projects, to support the font
creation efforts of academic and linguistic communities, and to
provide a free and open framework in which fonts may be shared and
improved in partnership with others.

The OFL allows the licensed fonts to be used, studied, modified and
redistributed freely as long as they are not sold by themselves. The
fonts, including any derivative works, can be bundled, embedded,
redistributed and/or sold with any software provided that any
reserved names are not used by derivative works. The fonts and
derivatives, however, cannot be released under any other type of
license. The requirement for fonts to remain under this license
does not apply to any document created using the fonts or their
derivatives.

DEFINITIONS
Font Software refers to the set of files released by the
Copyright Holder(s) under this license and clearly marked as such.
This may include source files, build scripts and documentation.

Reserved Font Name refers to any names specified as such after
the copyright statement(s).

Original Version refers to the collection of Font Software
components as distributed by the Copyright Holder(s).

Modified Version refers to any derivative made by adding to,
deleting, or substituting in part or in whole any of the components
of the Original Version, by changing formats or by porting the Font
Software to a new environment.

Author refers to any designer, engineer, programmer, technical
writer or other person who contributed to the Font Software.

PERMISSION & CONDITIONS
Permission is hereby granted, free of charge, to any person
obtaining a copy of the Font Software, to use, study, copy, merge,
embed, modify, redistribute, and sell modified and unmodified copies
of the Font Software, subject to the following conditions:

1) Neither the Font Software nor any of its individual components,
   in Original or Modified Versions, may be sold by itself.

2) Original or Modified Versions of the Font Software may be bundled,
   redistributed and/or sold with any software, provided that each
   copy contains the above copyright notice and this license. These
   can be included either as stand-alone text files, human-readable
   headers or in the appropriate machine-readable metadata fields
   within text or binary files as long as those fields can be easily
   viewed by the user.

3) No Modified Version of the Font Software may use the Reserved Font
   Name(s) unless explicit written permission is granted by the
   corresponding Copyright Holder. This restriction only applies to
   the primary font name as presented to the users.

4) The name(s) of the Copyright Holder(s) or the Author(s) of the
   Font Software shall not be used to promote, endorse or advertise
   any Modified Version, except to acknowledge the contribution(s)
   of the Copyright Holder(s) and the Author(s) or with their
   explicit written permission.

5) The Font Software, modified or unmodified, in part or in whole,
   must be distributed entirely under this license, and must not be
   distributed under any other license. The requirement for fonts to
   remain under this license does not apply to any document created
   using the Font Software.

TERMINATION
This license becomes null and void if any of the above conditions
are not met.

DISCLAIMER
THE FONT SOFTWARE IS PROVIDED AS IS, WITHOUT WARRANTY OF ANY KIND,
EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO ANY WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT
OF COPYRIGHT, PATENT, TRADEMARK, OR OTHER RIGHT. IN NO EVENT SHALL
THE COPYRIGHT HOLDER BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, INCLUDING ANY GENERAL, SPECIAL, INDIRECT, INCIDENTAL, OR
CONSEQUENTIAL DAMAGES, WHETHER IN AN ACTION OF CONTRACT, TORT OR
OTHERWISE, ARISING FROM, OUT OF THE USE OR INABILITY TO USE THE FONT
SOFTWARE OR FROM OTHER DEALINGS IN THE FONT SOFTWARE.

)licence";

// One paragraph of the listing. An entry can cover several typefaces with the same notice, so it
// describes a group and is no key for looking up a single font. Both pointers refer to string
// literals and need no freeing.
struct EmbeddedFont
{
    // Printed as it stands, so the commas between the names of a group are part of the literal.
    const char* families;
    // Printed on the line below the names. For the subsets it also tells which typefaces they were
    // cut from.
    const char* notice;
};

constexpr EmbeddedFont embeddedFonts[] = {
    { "Inter", "Copyright 2016-2022 The Inter Project Authors" },
    { "JetBrains Mono", "Copyright 2020 The JetBrains Mono Project Authors" },
    { "Noto Sans, Noto Sans Mono, Noto Serif", "Copyright 2012 Google Inc." },
    { "Corvane App Symbols, Corvane App Symbols2, Corvane App Math Symbols",
      "Subsets of Noto Sans Symbols, Noto Sans Symbols 2 and Noto Sans Math; Copyright 2012 Google Inc." },
};
} // namespace

juce::String formatFontLicences()
{
    // No blank line comes before the heading, since the credits page puts its own gap there.
    juce::String text ("Fonts\n\n");
    for (const auto& font : embeddedFonts)
        text << font.families << "\n" << font.notice << "\nLicence: SIL Open Font License 1.1\n\n";
    // The last entry already ends with a blank line, which sets the licence apart from the list.
    return text + openFontLicence;
}
} // namespace mirelo
