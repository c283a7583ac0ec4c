// Checks several EPUB files in one Java start (each start of epubcheck costs seconds):
//   java -cp /usr/share/java/epubcheck.jar epubcheck_all.java a.epub b.epub
// Messages go to standard error; the exit code is 1 when any file has errors.
import com.adobe.epubcheck.api.EpubCheck;
import java.io.File;

class EpubCheckAll {
    public static void main(String[] args) {
        boolean ok = true;
        for (String path : args) {
            ok &= new EpubCheck(new File(path)).validate();
        }
        System.exit(ok ? 0 : 1);
    }
}
