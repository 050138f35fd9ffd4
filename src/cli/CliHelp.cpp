#include "cli/CliHelp.h"

namespace licytex {

std::string CliHelpText()
{
    return R"(Użycie: licytex-resize [OPCJA]... PLIK...
Zmniejsza zdjęcia tak, aby każdy zapisany plik mieścił się w limicie bajtów
aukcji Licytex: obraz jest zmniejszany krokami 1/1,1 (filtr Lanczos), aż
zakodowany plik nie przekracza limitu, a potem opcjonalnie dopasowywany do
podanych wymiarów. Bez opcji obowiązują ustawienia pierwszego uruchomienia
kreatora.

Argumenty obowiązkowe dla opcji długich są obowiązkowe także dla krótkich.

Rozmiar pliku:
  -t, --target-bytes=N     największy rozmiar pliku w bajtach (domyślnie 50000)
  -s, --size=KB            to samo w kB jak na liście aukcji: 50, 100 lub 200
                           (1 kB = 1000 bajtów)
      --best               najlepszy obraz w limicie: wymiary i jakość JPEG
                           (40-95) dobierane razem, tak aby zdjęcie oglądane
                           na stronie wyglądało najlepiej; zwykle wychodzi
                           dwa razy większe niż przy jakości 90 zmniejszanej
                           krokami; tylko dla plików JPEG
      --view-size=N        dłuższy bok, przy którym obraz ma wyglądać
                           najlepiej, 100-4000 (domyślnie 800, jak na stronie
                           aukcji)

Typ pliku i wymiary:
      --type=ROZSZ         zapisz w innym formacie, np. jpg (typy pokazuje
                           --list-formats; typy tylko do odczytu, także heic,
                           heif, webp i avif, są odrzucane); domyślnie format
                           i rozszerzenie źródła, a zdjęcia HEIC, HEIF, WebP,
                           AVIF, GIF i ANI jako jpg
      --fit=SZERxWYS       na koniec zmniejsz, aby obraz mieścił się w
                           SZER x WYS pikseli (domyślnie 400x400); plik
                           nadal mieści się w limicie
      --no-fit             nie dopasowuj wymiarów po zmniejszeniu do limitu

Nazwa i miejsce zapisu:
  -o, --output-dir=FOLDER  zapisuj w FOLDERZE (brakujące foldery są tworzone);
                           domyślnie obok pliku źródłowego
      --naming=SCHEMAT     nazwa pliku wynikowego (N to numer pliku na liście):
                             date      N.RRRR-MM-DD.rozsz (domyślnie)
                             original  N.nazwa.rozsz
                             custom    N.TEKST.rozsz (TEKST z --custom-name)
                             keep      nazwa.rozsz - bez --output-dir i --type
                                       zastępuje plik źródłowy
      --custom-name=TEKST  tekst nazwy dla --naming=custom: niepusty, bez "/"
                           i znaków sterujących, inny niż "." i ".."

Znak wodny (domyślnie czerwony napis "licytex", Arial 10 pt, w lewym górnym
rogu, nakładany po zmniejszeniu):
      --watermark          nałóż znak wodny na każdy plik
      --text=TEKST         znak wodny z napisem TEKST (włącza --watermark)
      --font=NAZWA         krój pisma napisu (domyślnie Arial)
      --font-size=PT       wielkość napisu w punktach, 6-100 (domyślnie 10)
      --color=RRGGBB       kolor napisu (domyślnie FF0000)
      --logo=PLIK          znak wodny z obrazu PLIK (włącza --watermark)
      --logo-alpha=N       krycie logo 0-255 (domyślnie 128, czyli 50%)
      --key-color=RRGGBB   kolor logo, który ma być przezroczysty (domyślnie
                           brak)
      --location=MIEJSCE   top-left, top-center, top-right, bottom-left,
                           bottom-center, bottom-right albo 0-5
      --before-resize      nałóż znak wodny przed zmniejszaniem (zmniejsza się
                           razem z obrazem)

Ustawienia kreatora i praca równoległa:
      --settings[=PLIK]    zacznij od ustawień zapisanych przez kreator w PLIKU
                           (domyślnie w pliku kreatora, zob. niżej); pozostałe
                           opcje zmieniają je bez względu na kolejność; znak
                           wodny z ustawień nakłada dopiero --watermark
  -j, --jobs=N             konwertuj do N zdjęć naraz, 1-256 (domyślnie tyle,
                           ile procesorów); pliki i dziennik są takie same jak
                           przy pracy po kolei
      --memory=MB          pamięć na zdjęcia konwertowane naraz, w MB
                           (1 MB = 1000000 bajtów; domyślnie połowa pamięci
                           fizycznej albo limitu ulimit -v/-d, jeśli
                           mniejszego); zdjęcie czeka, aż zmieści się obok
                           zdjęć w toku, a większe niż cały limit - aż żadne
                           inne nie będzie w toku; pliki i dziennik są takie
                           same

Kreator zapisuje ustawienia w ~/.config/LicytexResizer/LicytexResizer.ini,
a gdy ustawiono XDG_CONFIG_HOME, w $XDG_CONFIG_HOME/LicytexResizer/.

Wynik:
      --dry-run            wylicz wszystko, ale niczego nie zapisuj ani nie
                           twórz (także folderów); dziennik jak przy zwykłej
                           pracy, a na koniec na stderr "Próba: nic nie
                           zapisano."
      --json               zamiast dziennika po jednym obiekcie JSON w wierszu
                           na każdy plik, w kolejności z wiersza poleceń:
                             {"source": ŹRÓDŁO, "target": WYNIK,
                              "width": SZER, "height": WYS, "bytes": BAJTY}
                           (z --best także "quality": JAKOŚĆ) albo {"source": ŹRÓDŁO, "target": WYNIK,
                           "error": OPIS}; ścieżki bezwzględne, tekst w UTF-8

Pozostałe:
      --list-formats       pokaż typy plików wyjściowych w kolejności kreatora
                           i zakończ; typy, których program nie zapisuje, mają
                           dopisek (tylko odczyt)
  -h, --help               pokaż tę pomoc i zakończ
      --version            pokaż wersję i zakończ

Dla każdego pliku, w kolejności z wiersza poleceń, wypisywany jest dziennik
konwersji: "Konwersja: NAZWA...", potem "Konwersja zakończona. Atrybuty nowego
pliku to SZERxWYS" albo "Błąd:" z opisem, i pusty wiersz. Nieudany plik nie
przerywa pracy nad pozostałymi. Gdy standardowe wyjście błędów jest
terminalem, widać na nim postęp pracy.

Kod wyjścia:
  0  wszystkie pliki skonwertowane
  1  co najmniej jeden plik nie został skonwertowany albo dziennika nie
     udało się zapisać
  2  nieprawidłowe wywołanie albo plik wynikowy, który zastąpiłby plik
     źródłowy innego zdjęcia lub wynik innego zdjęcia (nic nie jest zapisane)
  130, 143, 129
     przerwane przez Ctrl-C, kill albo zamknięty terminal (SIGINT, SIGTERM,
     SIGHUP); pliki zapisane dotąd są całe i mają swoje wiersze dziennika,
     plików tymczasowych nie ma

Przykłady:
  licytex-resize --size 100 -o wyniki zdjecia/*.jpg
        każde zdjęcie do 100 kB, zapisane w folderze wyniki
  licytex-resize -t 50000 --naming keep --no-fit -o mniejsze foto.jpg
        do 50 000 bajtów, z tą samą nazwą, bez dopasowania wymiarów
  licytex-resize --type jpg --naming custom --custom-name rower *.bmp
        bitmapy jako JPEG o nazwach 1.rower.jpg, 2.rower.jpg, ...
  licytex-resize --best --no-fit -o wyniki zdjecia/*.jpg
        najlepszy obraz w 50 kB, bez dopasowania do 400x400
  licytex-resize --text "J. Nowak" --color FFFFFF --location bottom-right *.jpg
        biały podpis w prawym dolnym rogu
  licytex-resize --logo logo.png --logo-alpha 204 --key-color FFFFFF *.jpg
        logo bez białego tła, krycie 80%
  licytex-resize --settings --watermark -j 4 *.jpg
        ustawienia z kreatora, znak wodny na każdym zdjęciu, 4 zdjęcia naraz

Pełna dokumentacja: man licytex-resize
)";
}

}  // namespace licytex
