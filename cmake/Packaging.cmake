# The Debian package of what `cmake --install` installs; scripts/package.sh builds it with CPack.
# The maker, address and homepage are those the About box shows.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME licytex-resizer)
# Without this CPack would keep only the 1.4.0 of 1.4.0.1.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvel Software")
set(CPACK_PACKAGE_CONTACT "Orvel Software <biuro@orvel-software.pl>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.orvel-software.pl")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "zmniejszanie zdjęć do aukcji Licytex / photo resizer for Licytex auctions")
# CPack indents these lines and turns the empty ones into the " ." Debian wants between paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Kreator LicytexResizer przygotowuje zdjęcia do publikacji na stronie aukcji
Licytex: zdjęcia zebrane na liście są zmniejszane krokami 1/1,1 na bok
(filtr Lanczos), aż zakodowany plik zmieści się w limicie 50, 100 lub 200 kB,
opcjonalnie dopasowywane do podanych wymiarów, opatrywane znakiem wodnym
i zapisywane pod nazwą według wybranego schematu. Program czyta m.in. JPEG,
PNG, TIFF, BMP, GIF, HEIC, AVIF i WebP. Polecenie licytex-resize wykonuje
te same konwersje w terminalu, dla skryptów.

The LicytexResizer wizard prepares photographs for a Licytex auction
listing: the pictures collected in its list are shrunk in Lanczos steps of
1/1.1 per side until the encoded file fits a budget of 50, 100 or 200 kB,
optionally fitted to a width and height, watermarked and written under
the chosen naming scheme. It reads JPEG, PNG, TIFF, BMP, GIF, HEIC, AVIF
and WebP among others. The licytex-resize command runs the same
conversions in a terminal, for scripts.
]])
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the libraries the binaries link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, so not found that way: the Polish texts of Qt's own dialogs, which the program shows
# whatever the system's language; and the fonts "Arial" and "Tahoma" resolve to (Liberation keeps
# Arial's metrics for the text watermark).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
