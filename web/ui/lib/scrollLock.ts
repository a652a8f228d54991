// The page behind modal sheets must not scroll; counted so that nested sheets work.
let count = 0;

export function lockScroll(): () => void {
  count++;
  if (count === 1) document.body.classList.add('e-scroll-locked');
  let released = false;
  return () => {
    if (released) return;
    released = true;
    count = Math.max(0, count - 1);
    if (count === 0) document.body.classList.remove('e-scroll-locked');
  };
}

export function lockCount(): number {
  return count;
}
