// Turns a light page dark by inverting it, keeping pictures and videos in their true colours; a page that
// is dark already is left alone. Runs once per page load, at document end, in the main frame; defines
// nothing global.
(function () {
  'use strict';
  const css = ORVIK_PAGE_DARKENING_CSS;
  const mostMarked = 6000;

  function luminance(colour) {
    const numbers = colour.match(/[0-9.]+/g);
    if (!numbers) return 1;
    return (0.299 * parseFloat(numbers[0]) + 0.587 * parseFloat(numbers[1]) + 0.114 * parseFloat(numbers[2])) / 255;
  }

  const page = document.body || document.documentElement;
  const background = getComputedStyle(page).backgroundColor;
  const transparent = !background || background === 'transparent' || background.endsWith(', 0)');
  if (!transparent && luminance(background) < 0.5) return;

  // Elements painted with a background picture are inverted back like images are.
  function markOne(element) {
    if (getComputedStyle(element).backgroundImage.indexOf('url(') >= 0) element.setAttribute('data-orvik-bg', '');
  }

  function mark(node) {
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    markOne(node);
    const descendants = node.getElementsByTagName('*');
    const count = Math.min(descendants.length, mostMarked);
    for (let i = 0; i < count; i++) markOne(descendants[i]);
  }

  const style = document.createElement('style');
  style.textContent = css;
  document.documentElement.appendChild(style);
  mark(document.documentElement);

  new MutationObserver(function (changes) {
    for (const change of changes) {
      for (const node of change.addedNodes) mark(node);
    }
  }).observe(document.documentElement, { childList: true, subtree: true });
})();
