// File-system paths of either platform, as the page receives them from the host.

// A backslash separates folders only in a Windows path (a drive letter or a
// network share in front); in a POSIX name it is a character like any other.
const WINDOWS_PATH = /^(?:[A-Za-z]:[\\/]|\\\\)/;

// Splits an absolute path into the file name and its folder. A document at the
// root of a POSIX file system lives in "/", not in no folder at all.
export function splitPath(path) {
  const cut = WINDOWS_PATH.test(path) ? Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) : path.lastIndexOf('/');
  const name = path.slice(cut + 1) || path;
  const baseDir = cut < 0 ? '' : path.slice(0, cut) || path[0];
  return { name, baseDir };
}

// `rel` beside the files of `folder`. A leading separator of `rel` does not
// leave the folder (a repository's "/docs/x.md" means its own docs folder),
// and a folder that already ends in one gets no second.
export function inFolder(folder, rel) {
  const base = /[\\/]$/.test(folder) ? folder.slice(0, -1) : folder;
  return normalizePath(`${base}/${rel.replace(/^[\\/]+/, '')}`);
}

// The same file under one name: "." and ".." resolved and repeated "/"
// collapsed, by the text alone (a ".." after a symbolic link is taken as
// written, as a shell's cd does). ".." never climbs above the root; a
// relative path keeps the ".." it cannot resolve.
export function normalizePath(path) {
  const rooted = path.startsWith('/');
  const kept = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part !== '..') kept.push(part);
    else if (kept.length && kept.at(-1) !== '..') kept.pop();
    else if (!rooted) kept.push(part);
  }
  const joined = kept.join('/');
  return rooted ? `/${joined}` : joined || '.';
}
