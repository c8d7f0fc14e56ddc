// What went wrong, in the reader's language. The backend answers a failure
// with one fixed text (Chinese, whatever the interface language) or with the
// system's own text ending in "(os error N)"; the page shows each known one in
// its own words, naming the file or link it was about.
import { t } from './i18n.js';

// The backend's fixed texts: a whole text, or a prefix followed by the path.
const FIXED = [
  ['文件超过 64MB，拒绝加载', 'errTooLarge'],
  ['图片超过 32MB', 'errImageTooLarge'],
  ['路径中含有 NUL 字符', 'errNul'],
  ['链接中含有 NUL 字符', 'errLinkNul'],
  ['链接中含有空白或控制字符', 'errLinkHidden'],
  ['链接过长', 'errLinkTooLong'],
  ['找不到当前显示器', 'errNoMonitor'],
];
const PREFIXED = [
  ['不是文件：', 'errNotFile'],
  ['不是图片：', 'errNotImage'],
  ['链接缺少主机名：', 'errLinkNoHost'],
  ['不允许的链接协议：', 'errLinkScheme'],
  ['side 只能是 left 或 right：', 'errSide'],
  ['找不到窗口：', 'errNoWindow'],
];

// System error codes with words of their own (Linux errno values).
const BY_ERRNO = {
  1: 'errDenied', // EPERM
  2: 'errNotFound', // ENOENT
  13: 'errDenied', // EACCES
  20: 'errNotFound', // ENOTDIR: a folder on the way is a file
  21: 'errNotFile', // EISDIR
  36: 'errLongName', // ENAMETOOLONG
  40: 'errLinkLoop', // ELOOP
};

const OS_ERROR = /\(os error (\d+)\)$/;

// A rejection's text: the backend rejects with a plain string, the page with an Error.
export function errorText(err) {
  return String(err && err.message !== undefined ? err.message : err);
}

// A path for the reader's eyes: bytes that are not UTF-8 (kept as lone
// surrogates, docs/bridge.md) and a NUL both show as a visible mark.
const visible = (text) => String(text).replace(/[\uDC80-\uDCFF]/gu, '\uFFFD').replace(/\0/g, '\u2400');

// err: the rejection; subject: the path or link the call was about, for the
// texts that do not carry it. A text the page does not know is shown as it came.
export function describeError(err, subject = '') {
  const text = errorText(err);
  for (const [wire, key] of FIXED) if (text === wire) return t(key, { x: visible(subject) });
  for (const [prefix, key] of PREFIXED) {
    if (text.startsWith(prefix)) return t(key, { x: visible(text.slice(prefix.length)) });
  }
  const code = OS_ERROR.exec(text);
  if (!code) return text;
  // "path: system text (os error N)" when the look-up failed, the system text alone otherwise.
  const lead = subject && text.startsWith(`${subject}: `) ? subject.length + 2 : 0;
  const x = visible(lead ? subject : subject || text.slice(0, Math.max(0, text.lastIndexOf(': '))));
  const key = BY_ERRNO[code[1]];
  return key ? t(key, { x }) : t('errSystem', { x, e: text.slice(lead) });
}
