"""UNC names for folders of this machine in a Wine prefix."""
import os


def share_folder(prefix, share, folder):
    """Makes \\\\srv\\SHARE name FOLDER in the Wine prefix (a link under
    dosdevices/unc), in place of what it named before."""
    unc = os.path.join(prefix, "dosdevices", "unc", "srv")
    os.makedirs(unc, exist_ok=True)
    link = os.path.join(unc, share)
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(folder, link)
