# The typefaces that travel inside every deliverable. Text fonts come from the system's open
# font packages and one npm font package; the three symbol fonts are subsets of Noto's symbol fonts built here, holding
# exactly the characters the interface draws. Nothing in this folder is a font binary.

set(CORVANE_SYSTEM_FONT_DIR "/usr/share/fonts" CACHE PATH "Where the open font packages install")

# Source Serif 4 has no Debian package: tools/setup-debian.sh installs the OFL npm package
# "source-serif" under this folder, and its Regular face travels with the licence it ships under.
set(CORVANE_NPM_FONT_DIR "/usr/local/share/corvane/npm/node_modules" CACHE PATH
  "Where tools/setup-debian.sh installs the npm font packages")

# resource name = file under CORVANE_SYSTEM_FONT_DIR, or an absolute path.
set(CORVANE_TEXT_FONTS
  "SourceSerif4Regular_ttf=${CORVANE_NPM_FONT_DIR}/source-serif/TTF/SourceSerif4-Regular.ttf"
  "SourceSerif4License_md=${CORVANE_NPM_FONT_DIR}/source-serif/LICENSE.md"
  "InterRegular_ttf=opentype/inter/Inter-Regular.otf"
  "InterBold_ttf=opentype/inter/Inter-Bold.otf"
  "JetBrainsMonoRegular_ttf=truetype/jetbrains-mono/JetBrainsMono-Regular.ttf"
  "JetBrainsMonoBold_ttf=truetype/jetbrains-mono/JetBrainsMono-Bold.ttf"
  "NotoSerifSemiBold_ttf=truetype/noto/NotoSerif-SemiBold.ttf"
  "NotoSansRegular_ttf=truetype/noto/NotoSans-Regular.ttf"
  "NotoSansMedium_ttf=truetype/noto/NotoSans-Medium.ttf"
  "NotoSansBold_ttf=truetype/noto/NotoSans-Bold.ttf"
  "NotoSansMonoRegular_ttf=truetype/noto/NotoSansMono-Regular.ttf"
  "NotoSerifRegular_ttf=truetype/noto/NotoSerif-Regular.ttf")

# family | source font | characters (hex)
set(CORVANE_SYMBOL_FONTS
  "Corvane App Symbols|truetype/noto/NotoSansSymbols-Regular.ttf|2162 2192 2199 2301 2303 2304 2312 2315 2317 2669 266A 266B 266C 266E 266F 2699"
  "Corvane App Symbols2|truetype/noto/NotoSansSymbols2-Regular.ttf|232B 23FB 25A0 25A1 25A3 25A4 25A5 25A6 25B1 25B6 25BC 25C7 25C9 25CB 25CE 25CF 25D6 25F7 2601 2606 2659 2661 2667 2713 2723 2726 2744 283F"
  "Corvane App Math Symbols|truetype/noto/NotoSansMath-Regular.ttf|21B6 21B7 21C6 2212 2229 223F 224B 2264 2295 2298 22A5 22EE")
